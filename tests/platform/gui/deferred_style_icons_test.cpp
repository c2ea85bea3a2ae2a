/*
 * Checks that DeferExtensionButtonIcons puts a QProxyStyle over the application style whose tool
 * bar extension arrows match, pixel for pixel, those of a fresh instance of the same style.
 * NarrowWindow renders a window whose menu bar and tool bar both overflow. It is grabbed once
 * before the deferral and once after, so the arrows as the style really draws them are also
 * compared as a whole. The icon check runs over sizes, device pixel ratios and icon modes, and
 * compares pixmaps, reported sizes and painting into a larger rectangle.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <memory>

#include "platform/DeferredStyleIcons.h"
#include "tests/support/GuiApp.h"

namespace {

// A narrow window whose menu bar and tool bar do not fit, so both show their
// overflow buttons with the arrows.
QImage NarrowWindow() {
  QMainWindow window;
  for (const char* title : {"ﾌｧｲﾙ(&F)", "編集(&E)", "ﾀｲﾄﾙ(&T)", "巡回(&I)", "設定(&S)", "ﾍﾙﾌﾟ(&H)"})
    window.menuBar()->addMenu(QString::fromUtf8(title))->addAction("x");
  QToolBar* bar = window.addToolBar("bar");
  bar->setMovable(false);
  for (const char* caption : {"開く", "保存", "巡回", "ｲﾝｽﾄｰﾙ", "整形", "設定"}) bar->addAction(QString::fromUtf8(caption));
  // At 90 pixels wide neither the six menus nor the six actions fit, which is what makes both
  // overflow buttons appear.
  window.resize(90, 120);
  window.show();
  QCoreApplication::processEvents();
  for (const char* overflow : {"qt_menubar_ext_button", "qt_toolbar_ext_button"}) {
    auto* button = window.findChild<QWidget*>(overflow);
    EXPECT_TRUE(button && button->isVisible()) << overflow;
  }
  return window.grab().toImage();
}

TEST(DeferredStyleIcons, ArrowsAndNarrowWindowAreDrawnAsTheStyleDrawsThem) {
  GuiApp();
  const QImage before = NarrowWindow();
  // Made before the deferral from the current style's name, so it serves as an undeferred
  // reference; the unique_ptr owns it because QStyleFactory::create hands a new style to the
  // caller.
  std::unique_ptr<QStyle> own(QStyleFactory::create(QApplication::style()->name()));
  ASSERT_TRUE(own);
  platform::DeferExtensionButtonIcons(*qApp);
  platform::DeferExtensionButtonIcons(*qApp);  // a second call changes nothing
  QStyle* style = QApplication::style();
  auto* proxy = dynamic_cast<QProxyStyle*>(style);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->baseStyle()->name(), own->name());

  for (QStyle::StandardPixmap arrow :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    const QIcon deferred = style->standardIcon(arrow);
    const QIcon direct = own->standardIcon(arrow);
    EXPECT_FALSE(deferred.isNull());
    EXPECT_EQ(deferred.availableSizes(), direct.availableSizes());
    for (int side : {6, 8, 12, 16, 24, 40})
      for (qreal dpr : {1.0, 1.25, 2.0})
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
          SCOPED_TRACE(testing::Message() << arrow << " " << side << " " << dpr << " " << mode);
          const QSize size(side, side);
          const QPixmap a = deferred.pixmap(size, dpr, mode);
          const QPixmap b = direct.pixmap(size, dpr, mode);
          EXPECT_EQ(a.size(), b.size());
          EXPECT_EQ(a.devicePixelRatio(), b.devicePixelRatio());
          EXPECT_EQ(a.toImage(), b.toImage());
          EXPECT_EQ(deferred.actualSize(size, mode), direct.actualSize(size, mode));
          // Painted into a rectangle larger than the arrow, as a button does.
          QImage pa(QSize(side + 10, side + 6) * dpr, QImage::Format_ARGB32_Premultiplied);
          pa.setDevicePixelRatio(dpr);
          pa.fill(Qt::white);
          QImage pb = pa;
          {
            QPainter p(&pa);
            deferred.paint(&p, QRect(2, 1, side + 6, side + 4), Qt::AlignCenter, mode);
          }
          {
            QPainter p(&pb);
            direct.paint(&p, QRect(2, 1, side + 6, side + 4), Qt::AlignCenter, mode);
          }
          EXPECT_EQ(pa, pb);
        }
  }
  // The window with both overflow buttons shown, to the pixel.
  EXPECT_EQ(NarrowWindow(), before);
}

}  // namespace
