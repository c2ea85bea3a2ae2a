// The page viewer TForm7: a picture file shown at its own size below a tool
// bar, stepping through all files of its folder in name order (letter case
// not regarded). Opened modally from the main window ("画像" N36, tool
// button SpeedButton19).
#pragma once
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class TMainForm;
class QScrollArea;
namespace Ui {
class TForm7;
}

class TForm7 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm7(QWidget* owner = nullptr);
  ~TForm7() override;

  // Sets the caption and the size from jpgOption (CP932): the client area
  // holds a page of items 1 x 2 below the tool bar (320 x 240 for an item
  // that is no number).
  void ApplyPageSize(const std::string& jpgOption);

  void FormShow();  // runs OpenBtnClick once the window is up
  void OpenBtnClick();
  void SpeedButton1Click();  // next
  void SpeedButton2Click();  // previous
  void SpeedButton3Click();  // last
  void SpeedButton4Click();  // first
  void UpdateNavButtons();

  // The listed files (on-disk paths), in the order shown.
  const std::vector<std::string>& files() const { return files_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void ShowPicture();
  Ui::TForm7* ui_;
  QScrollArea* pageView_ = nullptr;  // holds the page when it is larger than the screen
  std::vector<std::string> files_;
  bool shown_ = false;
};

// The viewer while it is open (nullptr otherwise).
extern TForm7* Form7;
// The position of the shown picture in the viewer's list; kept while the
// program runs.
int& currentImageIndex();

// Lists the regular files of folder and the links that lead to one (full
// paths; no names beginning with "."), ordered without regard to letter case;
// names that differ only in case are both listed.
std::vector<std::string> ListViewerFolder(const std::string& folder);
// The position of chosen in files: an exact match, else one that differs
// only in letter case, else 0.
int ViewerPosition(const std::vector<std::string>& files, const std::string& chosen);

// How the viewer is shown modally; empty: exec(). Tests drive it without blocking.
std::function<void(TForm7&)>& PageViewerRunner();

// The main window's commands.
void N36Click(TMainForm& form);
void SpeedButton19Click(TMainForm& form);
// Connects N36 and SpeedButton19 of the main window.
void ConnectJpegPageViewer(TMainForm& form);
