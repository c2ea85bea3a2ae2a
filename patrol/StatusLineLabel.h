// The patrol dialog's status lines: one line of text in a sunken panel that
// spans the dialog's width. A run gives the lines a new text for every page;
// a plain label then works out its size hints again from the new text
// (shaping it as for painting) and the dialog lays itself out again at the
// next paint. Only the height of these hints reaches the layout (the lines'
// width is set by the dialog), and a line's height follows from the fonts its
// glyphs are drawn in: when the text before and the text now are both drawn
// wholly in the label's own font, the hints worked out before still hold.
#pragma once
#include <QFont>
#include <QLabel>
#include <QSize>
#include <QString>
#include <vector>

class StatusLineLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // Whether every character of text is drawn in the label's own font, as
  // one plain line (no rich text, line breaks, controls, marks or surrogates).
  bool DrawnInOwnFont(const QString& text) const;

 protected:
  bool event(QEvent* e) override;

 private:
  struct Shape {
    QFont font;
    int dpi = 0;
    qreal pixelRatio = 0;
    int margin = 0, indent = 0, frame = 0, alignment = 0;
    bool operator==(const Shape&) const = default;
  };
  void UpdateHints() const;
  void Forget() const;

  mutable bool valid_ = false;
  mutable bool ownFont_ = false;  // the text the hints were made for was drawn in the own font
  mutable QString text_;
  mutable QSize hint_, minimumHint_;
  mutable Shape shape_;
  // Per UTF-16 unit, two bits: known, and drawn in the own font.
  mutable std::vector<unsigned char> glyphs_;
};
