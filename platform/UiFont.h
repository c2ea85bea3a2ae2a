// The windows' font in a Japanese session, asked for by the installed family
// it stands for instead of by the desktop's generic name.
#pragma once

#include <QString>

class QApplication;

namespace platform {

// Whether the font configuration's own language, which it uses to rank fonts
// for Latin and kanji text, is Japanese, as it is for kana. languages is what
// the configuration reads it from: the first of FC_LANG, LC_ALL, LC_CTYPE and
// LANG that is set, a list parted by ':' whose first entry counts
// ("ja_JP.UTF-8", "ja-JP:en", "ja").
bool FontLanguageIsJapanese(const QString& languages);

// A generic system font ("Sans Serif") is no installed family: the toolkit
// finds the family it stands for by having the font configuration sort every
// installed font, again for each script a text holds (Latin, kanji, hiragana,
// katakana: most captions hold three of them). When the configuration ranks
// fonts for Japanese for all of them alike, they all come to the family the
// generic name gives for Latin text; the application font then names that
// family, which spares the searches and draws the same glyphs. Left as it is
// otherwise, or where the desktop gives some kinds of widget fonts of their own.
// Called once, before the first window is built.
void NameUiFontFamily(QApplication& app);

}  // namespace platform
