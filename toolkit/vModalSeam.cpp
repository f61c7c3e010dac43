#include "vModalSeam.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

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
