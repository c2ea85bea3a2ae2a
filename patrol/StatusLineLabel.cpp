/*
 * Caches the label's two size hints and works them out again only when they may have changed.
 * sizeHint and minimumSizeHint both go through UpdateHints, which compares the stored text and a
 * Shape snapshot of everything else the hints depend on. event drops the cache on font, style,
 * contents-rect, direction, polish and screen changes. DrawnInOwnFont keeps its per-character font
 * checks in glyphs_, which Forget clears along with the hints.
 */
#include "patrol/StatusLineLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextDocument>

bool StatusLineLabel::DrawnInOwnFont(const QString& text) const {
  if (text.isEmpty() || wordWrap() || textFormat() == Qt::RichText ||
      (textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
    return false;
  // One byte holds four UTF-16 units, two bits each at shift (u & 3) * 2; for u = 0x41 the cell is
  // 16 and the shift 2. The table is filled lazily, so each character is asked of the font once
  // until Forget.
  if (glyphs_.empty()) glyphs_.assign(0x10000 / 4, 0);
  const QFontMetrics metrics = fontMetrics();
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    unsigned char& cell = glyphs_[u >> 2];
    const int shift = (u & 3) * 2;
    if (!(cell >> shift & 1)) {
      bool own;
      // Printable ASCII skips the category lookup and asks only the font.
      if (u >= 0x20 && u < 0x7f) {
        own = metrics.inFont(c);
      } else {
        switch (c.category()) {
          case QChar::Mark_NonSpacing:
          case QChar::Mark_SpacingCombining:
          case QChar::Mark_Enclosing:
          case QChar::Separator_Line:
          case QChar::Separator_Paragraph:
          case QChar::Other_Control:
          case QChar::Other_Format:
          case QChar::Other_Surrogate:
          case QChar::Other_PrivateUse:
          case QChar::Other_NotAssigned: own = false; break;
          default: own = metrics.inFont(c);
        }
      }
      // Sets the known bit and, when the character is drawn in the own font, the second bit.
      cell = static_cast<unsigned char>(cell | (1 | (own ? 2 : 0)) << shift);
    }
    if (!(cell >> shift & 2)) return false;
  }
  return true;
}

void StatusLineLabel::UpdateHints() const {
  const QString& now = text();
  // What else the hints depend on, and can change without an event here.
  const Shape shape{font(), logicalDpiY(), devicePixelRatio(), margin(), indent(), frameWidth(),
                    static_cast<int>(alignment())};
  // A changed font, scale, margin or frame makes both the hints and the glyph bits stale.
  if (valid_ && !(shape == shape_)) Forget();
  if (valid_ && now == text_) return;
  const bool own = DrawnInOwnFont(now);
  // The layout takes no width from a label whose width it ignores.
  if (valid_ && own && ownFont_ && sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) {
    text_ = now;
    return;
  }
  // Otherwise QLabel shapes the new text to give fresh hints.
  hint_ = QLabel::sizeHint();
  minimumHint_ = QLabel::minimumSizeHint();
  text_ = now;
  ownFont_ = own;
  shape_ = shape;
  valid_ = true;
}

void StatusLineLabel::Forget() const {
  valid_ = false;
  glyphs_.clear();
}

QSize StatusLineLabel::sizeHint() const {
  UpdateHints();
  return hint_;
}

QSize StatusLineLabel::minimumSizeHint() const {
  UpdateHints();
  return minimumHint_;
}

bool StatusLineLabel::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ApplicationFontChange:
    case QEvent::Polish:
    case QEvent::ScreenChangeInternal: Forget(); break;
    default: break;
  }
  return QLabel::event(e);
}
