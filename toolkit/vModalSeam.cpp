#include "vModalSeam.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <limits>
#include <thread>

#include "vJob.h"
#include "vModalDialog.h"
#include "vQt.h"

ItemVal vRunQtDialog(vModalDialog& model);

namespace {

QWidget* Parent(vCmdWindow* owner) {
  return owner != nullptr ? owner->impl().window : nullptr;
}

QString FilterList(const std::vector<std::string>& patterns) {
  QStringList list;
  for (const std::string& p : patterns) list << ToQ(p);
  return list.join(QStringLiteral(";;"));
}

// Progress and cancel shared between the work's thread and the GUI thread.
class ThreadedJobControl : public vJobControl {
 public:
  void Report(double fraction) override { progress.store(fraction); }
  bool Cancelled() const override { return cancelled.load(); }
  std::atomic<double> progress{0.0};
  std::atomic<bool> cancelled{false};
  std::atomic<bool> finished{false};
};

// The box appears only for work that takes longer than this, so quick jobs do not flash it.
constexpr int kJobBoxDelayMs = 400;
constexpr int kJobPollMs = 30;
constexpr int kJobSteps = 1000;

class QtSeam : public vModalSeam {
 public:
  void Notice(vCmdWindow* owner, const std::string& title, const std::string& text) override {
    QMessageBox box(QMessageBox::NoIcon, ToQ(title), ToQ(text), QMessageBox::Ok, Parent(owner));
    box.exec();
  }

  int YesNoCancel(vCmdWindow* owner, const std::string& title, const std::string& text) override {
    QMessageBox box(QMessageBox::Question, ToQ(title), ToQ(text), QMessageBox::NoButton,
                    Parent(owner));
    QPushButton* yes = box.addButton(QStringLiteral(" Yes "), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral(" No "), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral(" Cancel "), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes) return 1;
    if (box.clickedButton() == no) return 0;
    return -1;
  }

  bool ChooseFile(vCmdWindow* owner, vChooserKind kind, const std::string& title, std::string& path,
                  const std::vector<std::string>& patterns, int patternIndex) override {
    QString selected;
    if (patternIndex >= 0 && static_cast<std::size_t>(patternIndex) < patterns.size()) {
      selected = ToQ(patterns[static_cast<std::size_t>(patternIndex)]);
    }
    const QString chosen = kind == vChooserKind::Open
                               ? QFileDialog::getOpenFileName(Parent(owner), ToQ(title), ToQ(path),
                                                              FilterList(patterns), &selected)
                               : QFileDialog::getSaveFileName(Parent(owner), ToQ(title), ToQ(path),
                                                              FilterList(patterns), &selected);
    if (chosen.isEmpty()) return false;
    path = FromQ(chosen);
    return true;
  }

  ItemVal RunDialog(vModalDialog& dialog) override { return vRunQtDialog(dialog); }

  int RunJob(vCmdWindow* owner, const std::string& title, const std::string& label,
             const std::function<int(vJobControl&)>& work) override {
    ThreadedJobControl control;
    int result = 0;
    std::thread worker([&] {
      result = work(control);
      control.finished.store(true);
    });
    QProgressDialog box(ToQ(label), QStringLiteral("Cancel"), 0, kJobSteps, Parent(owner));
    box.setWindowTitle(ToQ(title));
    box.setWindowModality(Qt::WindowModal);
    // Shown by the poll below once the work has run a while, not by the box's own estimate.
    box.setMinimumDuration(std::numeric_limits<int>::max());
    box.setAutoReset(false);
    box.setAutoClose(false);
    QEventLoop loop;
    QObject::connect(&box, &QProgressDialog::canceled, &loop, [&] {
      control.cancelled.store(true);
      box.setLabelText(QStringLiteral("Stopping..."));
    });
    QTimer poll;
    QElapsedTimer running;
    running.start();
    bool boxDue = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (control.finished.load()) {
        loop.quit();
        return;
      }
      if (box.wasCanceled()) control.cancelled.store(true);
      if (!boxDue && running.elapsed() >= kJobBoxDelayMs) {
        boxDue = true;
        loop.quit();
        return;
      }
      box.setValue(static_cast<int>(control.progress.load() * (kJobSteps - 1)));
    });
    poll.start(kJobPollMs);
    // Until the box shows and blocks the window, input waits: a key or click handled now would
    // run a command in the middle of the job (a save of the track from before it, another
    // project opened under it).
    if (!control.finished.load()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!control.finished.load()) {
      box.show();
      loop.exec();
    }
    poll.stop();
    worker.join();
    const bool cancelled = control.cancelled.load();
    // Closing the box would report a cancel of its own.
    QObject::disconnect(&box, &QProgressDialog::canceled, nullptr, nullptr);
    box.close();
    return cancelled ? vJobCancelled : result;
  }

  void ShowHelp(vCmdWindow* owner, const std::string& helpFile, int topic) override {
    if (!viewer) {
      viewer = new QDialog(Parent(owner));
      viewer->setWindowTitle(QStringLiteral("Help"));
      viewer->resize(640, 480);
      browser = new QTextBrowser(viewer);
      auto* layout = new QVBoxLayout(viewer);
      layout->addWidget(browser);
    }
    QFile file(ToQ(helpFile));
    if (file.open(QIODevice::ReadOnly)) {
      browser->setHtml(QString::fromUtf8(file.readAll()));
    } else {
      browser->setPlainText(
          QStringLiteral("The help file %1 cannot be opened.").arg(ToQ(helpFile)));
    }
    viewer->show();
    viewer->raise();
    // Scrolling needs the laid-out document of a shown viewer.
    browser->scrollToAnchor(QStringLiteral("topic%1").arg(topic));
  }

 private:
  QPointer<QDialog> viewer;
  QTextBrowser* browser = nullptr;
};

vModalSeam* installed = nullptr;

}  // namespace

vModalSeam& vSeam() {
  static QtSeam qtSeam;
  return installed != nullptr ? *installed : qtSeam;
}

void vInstallSeam(vModalSeam* seam) {
  installed = seam;
}
