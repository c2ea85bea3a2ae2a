// The About box's two link labels.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QUrl>

#include "core/About.h"
#include "tests/support/GuiApp.h"

namespace {

void Send(QWidget* w, QEvent::Type type) {
  const QPointF at(2, 2);
  QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// The events of one click, and of one double click as the window system
// delivers it.
void Click(QWidget* w) {
  Send(w, QEvent::MouseButtonPress);
  Send(w, QEvent::MouseButtonRelease);
}
void DoubleClick(QWidget* w) {
  Click(w);
  Send(w, QEvent::MouseButtonPress);
  Send(w, QEvent::MouseButtonDblClick);
  Send(w, QEvent::MouseButtonRelease);
}

// Stands in for the mail program and the browser: counts what is opened.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QStringList opened;
 public slots:
  void Open(const QUrl& url) { opened << url.toString(); }
};

class AboutBoxLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    for (const char* scheme : {"mailto", "http", "https"})
      QDesktopServices::setUrlHandler(scheme, &catcher_, "Open");
  }
  void TearDown() override {
    for (const char* scheme : {"mailto", "http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  UrlCatcher catcher_;
};

// One click or one double click opens the address once, not once for each
// mouse event of the double click.
TEST_F(AboutBoxLinks, AClickOrADoubleClickOpensTheAddressOnce) {
  TAboutBox box;
  box.show();
  for (const char* name : {"Label1", "Label2"}) {
    auto* label = box.findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name;
    catcher_.opened.clear();
    Click(label);
    ASSERT_EQ(catcher_.opened.size(), 1) << name;
    const QString address = catcher_.opened.front();
    EXPECT_TRUE(address.startsWith(std::string_view(name) == "Label1" ? "mailto:" : "http")) << name;

    catcher_.opened.clear();
    DoubleClick(label);
    EXPECT_EQ(catcher_.opened.join(" ").toStdString(), address.toStdString()) << name;

    // Two clicks apart are two openings.
    catcher_.opened.clear();
    Click(label);
    Click(label);
    EXPECT_EQ(catcher_.opened.size(), 2) << name;
  }
}

}  // namespace

#include "about_box_test.moc"
