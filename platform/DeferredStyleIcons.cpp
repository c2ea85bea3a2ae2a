#include "platform/DeferredStyleIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPaintDevice>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

namespace {

// An icon made by the style when it is first drawn or measured. Each request
// is answered as the made icon's own engine answers it: a pixmap of a size is
// the made icon's pixmap of that size at that scale.
class DeferredIconEngine final : public QIconEngine {
 public:
  explicit DeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QPaintDevice* device = painter->device();
    const qreal dpr = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, scaledPixmap(rect.size() * dpr, mode, state, dpr));
  }

  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const QPixmap pm = pixmap(size, mode, state);
    return pm.isNull() ? QSize() : pm.size();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Made().pixmap(size, 1.0, mode, state);
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    if (!(scale > 1.0)) return pixmap(size, mode, state);
    // The made icon is asked for the logical size it scales back to this one.
    return Made().pixmap(size / scale, scale, mode, state);
  }

  void addPixmap(const QPixmap& pm, QIcon::Mode mode, QIcon::State state) override {
    Made().addPixmap(pm, mode, state);
  }

  void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    Made().addFile(fileName, size, mode, state);
  }

  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Made().availableSizes(mode, state);
  }

  bool isNull() override { return made_ ? icon_.isNull() : false; }

  QIconEngine* clone() const override {
    auto* copy = new DeferredIconEngine(make_);
    copy->icon_ = icon_;
    copy->made_ = made_;
    return copy;
  }

 private:
  QIcon& Made() {
    if (!made_) {
      made_ = true;
      icon_ = make_();
    }
    return icon_;
  }

  std::function<QIcon()> make_;
  QIcon icon_;
  bool made_ = false;
};

// The arrow as the common style makes it: its image files, each added at its
// own size. Read here as PNG, named as such, so that no image format plug-in
// is loaded to guess what the files are (the style's own reading loads every
// one installed, GIF, ICO, JPEG and more, with their libraries, for three
// small images). A null icon when a file cannot be read: the style then makes
// the arrow itself.
QIcon CommonStyleArrow(QStyle::StandardPixmap arrow) {
  static constexpr const char* horizontal[] = {"toolbar-ext-h-8.png", "toolbar-ext-h-16.png", "toolbar-ext-h-32.png"};
  static constexpr const char* vertical[] = {"toolbar-ext-v-5.png", "toolbar-ext-v-10.png", "toolbar-ext-v-20.png"};
  QIcon icon;
  for (const char* file : arrow == QStyle::SP_ToolBarHorizontalExtensionButton ? horizontal : vertical) {
    QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + QLatin1String(file), "png");
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (!reader.read(&image)) return QIcon();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

class DeferredIconsStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const override {
    if (pixmap != SP_ToolBarHorizontalExtensionButton && pixmap != SP_ToolBarVerticalExtensionButton)
      return QProxyStyle::standardIcon(pixmap, option, widget);
    // Asked for later with what was given now (the option as the style reads
    // it for these arrows: the text direction); a widget gone by then is none.
    QPointer<QStyle> base = baseStyle();
    std::optional<QStyleOption> copied;
    if (option) copied = *option;
    QPointer<QWidget> asker = const_cast<QWidget*>(widget);
    return QIcon(new DeferredIconEngine([base, pixmap, copied, asker]() {
      if (!base) return QIcon();
      // The Fusion style draws the arrows of the common style: left to right,
      // with no icon theme to take them from, they are read here.
      const bool leftToRight = copied ? copied->direction == Qt::LeftToRight
                                      : QGuiApplication::layoutDirection() == Qt::LeftToRight;
      if (leftToRight && QIcon::themeName().isEmpty() &&
          base->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
        if (QIcon arrow = CommonStyleArrow(pixmap); !arrow.isNull()) return arrow;
      return base->standardIcon(pixmap, copied ? &*copied : nullptr, asker.data());
    }));
  }
};

}  // namespace

void DeferExtensionButtonIcons(QApplication&) {
  QStyle* current = QApplication::style();
  if (!current || dynamic_cast<DeferredIconsStyle*>(current)) return;
  // The same style made again under the proxy (the one in use goes with it).
  QStyle* same = QStyleFactory::create(current->name());
  if (!same) return;
  QApplication::setStyle(new DeferredIconsStyle(same));
}

}  // namespace platform
