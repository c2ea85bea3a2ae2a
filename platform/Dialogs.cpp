#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <new>

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Codec.h"

namespace platform {

namespace {

QWidget* ParentWindow() { return QApplication::activeWindow(); }

// "説明|*.txt;*.log|説明2|*.*" -> Qt's "説明 (*.txt *.log);;説明2 (*)"
QString QtFilter(const std::string& sjisFilter) {
  QStringList parts = SjisToQ(sjisFilter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString pats = parts[i + 1];
    pats.replace(';', ' ');
    if (pats == "*.*") pats = "*";
    out << parts[i] + " (" + pats + ")";
  }
  return out.join(";;");
}

class QtDialogs : public Dialogs {
 public:
  int MessageBox(const std::string& text, const std::string& caption, int flags) override {
    QMessageBox box(ParentWindow());
    // Messages are plain text, as they name titles, files and pages as they
    // stand: one whose first line began like a tag ("<b>" of a title taken
    // from a page) was drawn as HTML, its line breaks and every "<...>" of
    // the text (the "<登録済み>" of the overwrite question) gone.
    box.setTextFormat(Qt::PlainText);
    box.setText(SjisToQ(text));
    box.setWindowTitle(SjisToQ(caption));
    switch (flags & 0xF0) {
      case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
      case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
      case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
      case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    auto add = [&](const char* caption, QMessageBox::ButtonRole role, int id) {
      QPushButton* b = box.addButton(QString::fromUtf8(caption), role);
      b->setProperty("answer", id);
      return b;
    };
    QPushButton* def = nullptr;
    switch (flags & 0x0F) {
      case MB_OKCANCEL:
        def = add("OK", QMessageBox::AcceptRole, IDOK);
        box.setEscapeButton(add("キャンセル", QMessageBox::RejectRole, IDCANCEL));
        break;
      case MB_YESNOCANCEL:
        def = add("はい(&Y)", QMessageBox::YesRole, IDYES);
        add("いいえ(&N)", QMessageBox::NoRole, IDNO);
        box.setEscapeButton(add("キャンセル", QMessageBox::RejectRole, IDCANCEL));
        break;
      case MB_YESNO:
        def = add("はい(&Y)", QMessageBox::YesRole, IDYES);
        box.setEscapeButton(add("いいえ(&N)", QMessageBox::NoRole, IDNO));
        break;
      default:
        def = add("OK", QMessageBox::AcceptRole, IDOK);
        box.setEscapeButton(def);
        break;
    }
    box.setDefaultButton(def);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked) return (flags & 0x0F) == MB_OK ? IDOK : IDCANCEL;
    return clicked->property("answer").toInt();
  }

  std::vector<std::string> OpenFiles(const FileDialogRequest& r) override {
    QFileDialog dlg(ParentWindow(), SjisToQ(r.title), QString::fromStdString(r.initialDir),
                    QtFilter(r.filter));
    // The file types read as named; their patterns stand in the names already.
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    dlg.setFileMode(r.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!r.fileName.empty()) dlg.selectFile(QString::fromStdString(r.fileName));
    std::vector<std::string> out;
    if (dlg.exec() != QDialog::Accepted) return out;
    for (const QString& f : dlg.selectedFiles()) out.push_back(f.toStdString());
    return out;
  }

  std::string SaveFile(const FileDialogRequest& r) override {
    QFileDialog dlg(ParentWindow(), SjisToQ(r.title), QString::fromStdString(r.initialDir),
                    QtFilter(r.filter));
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    if (!r.fileName.empty()) dlg.selectFile(QString::fromStdString(r.fileName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first().toStdString();
  }

  std::string ChooseFolder(const std::string& title, const std::string& startDir) override {
    return QFileDialog::getExistingDirectory(ParentWindow(), SjisToQ(title),
                                             QString::fromStdString(startDir))
        .toStdString();
  }

  bool InputText(const std::string& caption, const std::string& prompt, std::string& value) override {
    bool ok = false;
    QString v = QInputDialog::getText(ParentWindow(), SjisToQ(caption), SjisToQ(prompt),
                                      QLineEdit::Normal, SjisToQ(value), &ok);
    if (ok) value = QToSjis(v);
    return ok;
  }
};

Dialogs*& Installed() {
  static Dialogs* d = nullptr;
  return d;
}

}  // namespace

Dialogs& CurrentDialogs() {
  static QtDialogs qt;
  return Installed() ? *Installed() : qt;
}

void InstallDialogs(Dialogs* d) { Installed() = d; }

int MsgBox(const std::string& text, const std::string& caption, int flags) {
  return CurrentDialogs().MessageBox(text, caption, flags);
}

void TellOnStandardError(const std::string& utf8Line) {
  const std::string line = "Folivant: " + utf8Line + "\n";
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

std::string SystemErrorTextUtf8(int err) {
  if (err == 0) return {};
  if (err == EMFILE || err == ENFILE) return "開いているファイルが多すぎます";
  return std::strerror(err);
}

std::string SystemErrorText(int err) {
  if (err == EMFILE || err == ENFILE) return J("開いているファイルが多すぎます");
  return Utf8ToSjis(SystemErrorTextUtf8(err));
}

std::string CurrentExceptionMessage() {
  try {
    throw;
  } catch (const AppError& e) {
    return e.what();
  } catch (const std::bad_alloc&) {
    // Memory ran out (a huge text on a small machine, or under ulimit -v):
    // told in the program's own words, not as the library's "std::bad_alloc".
    return J("メモリを確保できませんでした。");
  } catch (const std::exception& e) {
    return Utf8ToSjis(e.what());
  } catch (...) {
    return J("予期しないエラーが発生しました。");
  }
}

bool RunGuarded(const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const std::bad_alloc&) {
    // While the box is open the window's events go on, and a view that runs
    // out of memory the same way (the editor taking in the text that could
    // not be opened) would put a second box of the same words over the
    // first: memory running out is told once at a time.
    static bool telling = false;
    if (telling) return false;
    telling = true;
    struct Done {
      ~Done() { telling = false; }
    } done;
    MsgBox(CurrentExceptionMessage(), J("エラー"), MB_OK | MB_ICONERROR);
  } catch (...) {
    MsgBox(CurrentExceptionMessage(), J("エラー"), MB_OK | MB_ICONERROR);
  }
  return false;
}

}  // namespace platform
