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
// installed font, and does so again for each script a text holds (Latin,
// kanji, hiragana, katakana: most captions of the windows hold three of them).
// For Latin and kanji text the configuration ranks the fonts for its own
// language, for kana for Japanese; when its language is Japanese the searches
// are all one search and come to the family found for Latin text. The
// application font then names that family: the searches are spared and every
// glyph is drawn as before. Left as it is in other sessions (where kana may
// come from another font than kanji) and where the desktop gives some kinds
// of widgets fonts of their own. Called once, before the first window is built.
void NameUiFontFamily(QApplication& app);

}  // namespace platform
