#include "output/JpegPageViewer.h"

#include <QAction>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/MainForm.h"
#include "docbuild/Hotsync.h"
#include "output/JpegPages.h"
#include "output/OutputCommands.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"
#include "platform/DiskName.h"
#include "platform/UiConventions.h"
#include "ui_JpegPageViewer.h"

TForm7* Form7 = nullptr;

int& currentImageIndex() {
  static int index = 0;
  return index;
}

std::function<void(TForm7&)>& PageViewerRunner() {
  static std::function<void(TForm7&)> runner;
  return runner;
}

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = platform::AsciiToLower(c);
  return s;
}

// A side larger than any page is held to the largest page: the window and
// its backing store take the side as it is, and a mistyped 99999 asked for
// gigabytes (the window system itself stops at 32767 pixels).
int PageSide(const std::string& jpgOption, int item, int fallback) {
  const std::string text = FindAnsiStrItem(jpgOption, '\t', item);
  if (text.size() > 6) return fallback;
  const int value = NumberStringValue(text).value_or(0);
  return value >= 1 ? std::min(value, kJpgPageSideMax) : fallback;
}

// The picture of a file. The reader's store holds a page of the largest size
// the settings allow (four bytes a pixel): its usual limit stopped short of
// it, and such a page the program had made could not be shown.
QImage ReadPicture(QImageReader& reader) {
  constexpr long long kPageBytes = 4LL * kJpgPageSideMax * kJpgPageSideMax;
  constexpr int kPageMegabytes = static_cast<int>((kPageBytes + (1 << 20) - 1) >> 20);
  const int limit = QImageReader::allocationLimit();
  if (limit == 0 || limit >= kPageMegabytes) return reader.read();
  QImageReader::setAllocationLimit(kPageMegabytes);
  const QImage image = reader.read();
  QImageReader::setAllocationLimit(limit);
  return image;
}

}  // namespace

std::vector<std::string> ListViewerFolder(const std::string& folder) {
  std::vector<std::string> files;
  // A link to a picture is shown as the picture: left out, a chosen link was
  // not found in the list and another picture (or none) stood in for it.
  for (const std::string& name : platform::ListRegularFiles(folder.empty() ? "." : folder, true))
    files.push_back(platform::JoinPath(folder, name));
  std::stable_sort(files.begin(), files.end(),
                   [](const std::string& x, const std::string& y) { return Lower(x) < Lower(y); });
  return files;
}

int ViewerPosition(const std::vector<std::string>& files, const std::string& chosen) {
  for (std::size_t i = 0; i < files.size(); ++i)
    if (files[i] == chosen) return static_cast<int>(i);
  const std::string want = Lower(chosen);
  for (std::size_t i = 0; i < files.size(); ++i)
    if (Lower(files[i]) == want) return static_cast<int>(i);
  return 0;
}

TForm7::TForm7(QWidget* owner) : QDialog(owner), ui_(new Ui::TForm7) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  auto on = [this](QAction* a, void (TForm7::*handler)()) {
    connect(a, &QAction::triggered, this, [this, handler] { platform::RunGuarded([this, handler] { (this->*handler)(); }); });
  };
  on(ui_->OpenBtn, &TForm7::OpenBtnClick);
  on(ui_->SpeedButton1, &TForm7::SpeedButton1Click);
  on(ui_->SpeedButton2, &TForm7::SpeedButton2Click);
  on(ui_->SpeedButton3, &TForm7::SpeedButton3Click);
  on(ui_->SpeedButton4, &TForm7::SpeedButton4Click);
}

TForm7::~TForm7() { delete ui_; }

void TForm7::ApplyPageSize(const std::string& jpgOption) {
  setWindowTitle(platform::SjisToQ("(" + FindAnsiStrItem(jpgOption, '\t', 1) + J("×") +
                                   FindAnsiStrItem(jpgOption, '\t', 2) + ")"));
  const int width = PageSide(jpgOption, 1, 320), height = PageSide(jpgOption, 2, 240);
  const int bar = ui_->ToolBar1->height();
  // A page larger than its screen's room (a tall page, a small screen, the
  // desktop's scaling) is seen through a view that scrolls, cut to the
  // screen: at the page's size the viewer, which cannot be resized, ran past
  // the screen's edge with the lower part of the page out of reach.
  const QRect room = platform::RoomOnScreen(this);
  const bool wide = !room.isEmpty() && width > room.width();
  const bool tall = !room.isEmpty() && height + bar > room.height();
  QSize shown(width, height);
  if (wide || tall) {
    if (!pageView_) {
      pageView_ = new QScrollArea(this);
      pageView_->setObjectName("qt_page_view");
      pageView_->setFrameShape(QFrame::NoFrame);
      pageView_->setWidget(ui_->Image1);  // takes the page
    }
    const int scrollBar = pageView_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    shown = QSize(std::min(width + (tall ? scrollBar : 0), room.width()),
                  std::min(height + (wide ? scrollBar : 0), room.height() - bar));
    ui_->Image1->setGeometry(0, 0, width, height);
    pageView_->setGeometry(0, bar, shown.width(), shown.height());
  } else {
    if (pageView_) {
      pageView_->takeWidget()->setParent(this);
      delete pageView_;
      pageView_ = nullptr;
      ui_->Image1->show();
    }
    ui_->Image1->setGeometry(0, bar, width, height);
  }
  ui_->ToolBar1->setGeometry(0, 0, shown.width(), bar);
  setFixedSize(shown.width(), shown.height() + bar);
}

void TForm7::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (shown_) return;
  shown_ = true;
  // After the show has finished: a cancelled dialog may then close the viewer.
  QMetaObject::invokeMethod(this, [this] { platform::RunGuarded([this] { FormShow(); }); }, Qt::QueuedConnection);
}

void TForm7::FormShow() { OpenBtnClick(); }

void TForm7::OpenBtnClick() {
  files_.clear();
  platform::FileDialogRequest r;
  r.filter = J("JPEG イメージファイル (*.jpg)|*.jpg|JPEG イメージファイル (*.jpeg)|*.jpeg");
  r.initialDir = FileCopyFolder(20);
  const std::vector<std::string> chosen = platform::CurrentDialogs().OpenFiles(r);
  if (chosen.empty()) {
    reject();
    return;
  }
  const std::string& name = chosen.front();
  const std::size_t slash = name.rfind('/');
  files_ = ListViewerFolder(slash == std::string::npos ? std::string() : name.substr(0, slash));
  currentImageIndex() = ViewerPosition(files_, name);
  ShowPicture();
}

void TForm7::SpeedButton1Click() {
  if (currentImageIndex() < static_cast<int>(files_.size()) - 1) ++currentImageIndex();
  ShowPicture();
}

void TForm7::SpeedButton2Click() {
  if (currentImageIndex() > 0) --currentImageIndex();
  ShowPicture();
}

void TForm7::SpeedButton3Click() {
  currentImageIndex() = std::max(0, static_cast<int>(files_.size()) - 1);
  ShowPicture();
}

void TForm7::SpeedButton4Click() {
  currentImageIndex() = 0;
  ShowPicture();
}

void TForm7::ShowPicture() {
  int& i = currentImageIndex();
  if (i < 0 || i >= static_cast<int>(files_.size())) i = 0;
  ui_->Image1->clear();
  // The buttons follow the position also when the file is no picture.
  UpdateNavButtons();
  if (files_.empty()) return;
  QImageReader reader(QString::fromStdString(files_[i]));
  const QImage image = ReadPicture(reader);
  if (image.isNull()) {
    platform::MsgBox(platform::DiskPathToSjis(files_[i]) + "\n" + platform::QToSjis(reader.errorString()));
    return;
  }
  ui_->Image1->setPixmap(QPixmap::fromImage(image));
}

void TForm7::UpdateNavButtons() {
  const int i = currentImageIndex();
  const int last = static_cast<int>(files_.size()) - 1;
  bool next = true, previous = true, toLast = true, toFirst = true;
  if (i == 0) previous = toFirst = false;
  else if (i >= last) next = toLast = false;
  ui_->SpeedButton1->setEnabled(next);
  ui_->SpeedButton2->setEnabled(previous);
  ui_->SpeedButton3->setEnabled(toLast);
  ui_->SpeedButton4->setEnabled(toFirst);
}

void N36Click(TMainForm& form) {
  form.UpdateEditState();
  TForm7 viewer(&form);
  struct Current {
    explicit Current(TForm7* f) { Form7 = f; }
    ~Current() { Form7 = nullptr; }
  } current(&viewer);
  viewer.ApplyPageSize(App().jpgOption);
  if (PageViewerRunner()) PageViewerRunner()(viewer);
  else viewer.exec();
}

void SpeedButton19Click(TMainForm& form) { N36Click(form); }

void ConnectJpegPageViewer(TMainForm& form) {
  ConnectOutputCommand(form, "N36", N36Click);
  ConnectOutputCommand(form, "SpeedButton19", SpeedButton19Click);
}
