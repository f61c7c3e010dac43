#include "vModalDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <map>

#include "vModalSeam.h"
#include "vQt.h"

namespace {

class vQtDialog : public QDialog {
 public:
  vQtDialog(vModalDialog& model, QWidget* parent) : QDialog(parent), model(model) {}
  // Escape and the close box count as the Cancel button.
  void reject() override { model.PressButton(M_Cancel); }

 private:
  vModalDialog& model;
};

bool IsTextControl(CmdType t) {
  return t == C_TextIn || t == C_TextBox || t == C_Label || t == C_Text || t == C_Blank;
}

bool IsTypedControl(CmdType t) {
  return t == C_TextIn || t == C_TextBox;
}

}  // namespace

struct vModalDialog::Impl {
  QPointer<vQtDialog> dialog;
  std::map<ItemVal, QPointer<QLineEdit>> fields;
  std::map<ItemVal, QPointer<QLabel>> labels;
  std::map<ItemVal, QPointer<QPlainTextEdit>> boxes;
  std::map<ItemVal, QPointer<QComboBox>> combos;
};

vModalDialog::vModalDialog(vCmdWindow* owner, const std::string& title)
    : owner(owner), title(title), d(std::make_unique<Impl>()) {}

vModalDialog::~vModalDialog() {
  delete d->dialog.data();
}

vModalDialog::Impl& vModalDialog::impl() {
  return *d;
}

void vModalDialog::AddDialogCmds(const CommandObject* rows) {
  for (const CommandObject* row = rows; row != nullptr && row->cmdType != C_EndOfList; ++row) {
    table.push_back(*row);
    texts.emplace_back(row->title != nullptr ? row->title : "");
  }
}

ItemVal vModalDialog::ShowModalDialog(const std::string& msg) {
  message = msg;
  closedWith = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (IsTextControl(table[i].cmdType)) texts[i] = table[i].title != nullptr ? table[i].title : "";
  }
  for (std::size_t i = table.size(); i-- > 0;) {
    if (table[i].cmdType == C_TextIn) HandleDialogCommand(table[i].cmdId, M_TextInChange, C_TextIn);
  }
  OnDisplayed();
  const ItemVal result = vSeam().RunDialog(*this);
  return result != 0 ? result : M_Cancel;
}

void vModalDialog::HandleDialogCommand(ItemVal id, ItemVal, CmdType) {
  if (id == M_OK || id == M_Cancel) CloseDialog(id);
}

void vModalDialog::SetString(ItemVal id, const std::string& text) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].cmdId != id) continue;
    texts[i] = text;
    if (auto it = d->fields.find(id); it != d->fields.end() && it->second) {
      const QSignalBlocker block(it->second);
      it->second->setText(ToQ(text));
    }
    if (auto it = d->labels.find(id); it != d->labels.end() && it->second) {
      it->second->setText(ToQ(text));
    }
    if (auto it = d->boxes.find(id); it != d->boxes.end() && it->second) {
      const QSignalBlocker block(it->second);
      it->second->setPlainText(ToQ(text));
    }
    if (IsTypedControl(table[i].cmdType)) HandleDialogCommand(id, M_TextInChange, table[i].cmdType);
    return;
  }
}

std::string vModalDialog::GetTextIn(ItemVal id, int bufferSize) const {
  if (bufferSize <= 0) return {};
  const std::string text = GetString(id);
  return text.substr(0, static_cast<std::size_t>(bufferSize - 1));
}

std::string vModalDialog::GetString(ItemVal id) const {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].cmdId == id) return texts[i];
  }
  return {};
}

void vModalDialog::SetDialogPosition(int left, int top) {
  posX = left;
  posY = top;
  positioned = true;
}

void vModalDialog::CloseDialog(ItemVal id) {
  closedWith = id;
  if (d->dialog) d->dialog->done(id == M_OK ? QDialog::Accepted : QDialog::Rejected);
}

void vModalDialog::TypeText(ItemVal id, const std::string& text) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].cmdId == id && IsTypedControl(table[i].cmdType)) {
      SetString(id, text);
      return;
    }
  }
}

void vModalDialog::FieldEdited(ItemVal id, const std::string& text) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].cmdId == id && IsTypedControl(table[i].cmdType)) {
      // The field already shows the text: setting it again would move the user's cursor.
      texts[i] = text;
      HandleDialogCommand(id, M_TextInChange, table[i].cmdType);
      return;
    }
  }
}

void vModalDialog::PressButton(ItemVal id) {
  for (const CommandObject& row : table) {
    if (row.cmdId == id && row.cmdType == C_Button) {
      HandleDialogCommand(id, 0, C_Button);
      return;
    }
  }
}

void vModalDialog::SetChoices(ItemVal id, const std::vector<std::string>& items) {
  choices[id] = items;
  const int current = GetChoice(id);
  chosen[id] =
      items.empty() ? -1 : (current < 0 || current >= static_cast<int>(items.size()) ? 0 : current);
  if (auto it = d->combos.find(id); it != d->combos.end() && it->second) {
    const QSignalBlocker block(it->second);
    it->second->clear();
    for (const std::string& item : items) it->second->addItem(ToQ(item));
    it->second->setCurrentIndex(chosen[id]);
  }
}

std::vector<std::string> vModalDialog::GetChoices(ItemVal id) const {
  const auto it = choices.find(id);
  return it != choices.end() ? it->second : std::vector<std::string>();
}

int vModalDialog::GetChoice(ItemVal id) const {
  const auto it = chosen.find(id);
  return it != chosen.end() ? it->second : -1;
}

void vModalDialog::SetChoice(ItemVal id, int index) {
  const int count = static_cast<int>(GetChoices(id).size());
  if (index < 0 || index >= count) return;
  chosen[id] = index;
  if (auto it = d->combos.find(id); it != d->combos.end() && it->second) {
    const QSignalBlocker block(it->second);
    it->second->setCurrentIndex(index);
  }
}

void vModalDialog::ChooseItem(ItemVal id, int index) {
  for (const CommandObject& row : table) {
    if (row.cmdId == id && row.cmdType == C_ComboBox) {
      if (index < 0 || index >= static_cast<int>(GetChoices(id).size())) return;
      SetChoice(id, index);
      HandleDialogCommand(id, index, C_ComboBox);
      return;
    }
  }
}

ItemVal vModalDialog::DefaultButton() const {
  for (const CommandObject& row : table) {
    if (row.cmdType == C_Button && (row.attrs & CA_DefaultButton)) return row.cmdId;
  }
  return 0;
}

QPoint vDialogOrigin(const QMainWindow& window) {
  // The inner area starts below the menu; the command bar is part of it.
  const QWidget* menu = window.menuWidget();
  const int top = menu != nullptr && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
  return window.mapToGlobal(QPoint(0, top));
}

// Shows the dialog with Qt widgets laid out on a grid by the table's placement columns.
ItemVal vRunQtDialog(vModalDialog& model) {
  vModalDialog::Impl& d = model.impl();
  QWidget* parent = model.Owner() != nullptr ? model.Owner()->impl().window : nullptr;
  if (!d.dialog) {
    d.dialog = new vQtDialog(model, parent);
    d.dialog->setWindowTitle(ToQ(model.Title()));
    auto* grid = new QGridLayout(d.dialog);
    std::map<ItemVal, std::pair<int, int>> cells;
    std::map<std::pair<int, int>, QWidget*> placed;
    for (const CommandObject& row : model.Table()) {
      const int r = row.cBelow != 0 && cells.count(row.cBelow) ? cells[row.cBelow].first + 1 : 0;
      const int c =
          row.cRightOf != 0 && cells.count(row.cRightOf) ? cells[row.cRightOf].second + 1 : 0;
      cells[row.cmdId] = {r, c};
      // A blank label only takes up room: where the cell is taken it is not needed.
      if (row.cmdType == C_Blank && placed.count({r, c})) continue;
      QWidget* w = nullptr;
      const ItemVal id = row.cmdId;
      if (row.cmdType == C_TextIn) {
        auto* edit = new QLineEdit();
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) *
                              (row.size + 2));
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [&model, id](const QString& t) { model.FieldEdited(id, FromQ(t)); });
        d.fields[id] = edit;
        w = edit;
      } else if (row.cmdType == C_TextBox) {
        auto* box = new QPlainTextEdit();
        const QFontMetrics metrics = box->fontMetrics();
        box->setMinimumWidth(metrics.horizontalAdvance(QLatin1Char('0')) * (row.size + 2));
        box->setMinimumHeight(metrics.lineSpacing() * (row.retVal > 0 ? row.retVal + 1 : 5));
        box->setTabChangesFocus(true);
        QObject::connect(box, &QPlainTextEdit::textChanged, box,
                         [&model, id, box] { model.FieldEdited(id, FromQ(box->toPlainText())); });
        d.boxes[id] = box;
        w = box;
      } else if (row.cmdType == C_ComboBox) {
        auto* combo = new QComboBox();
        // Any change the user makes (keys, wheel, the popup); the toolkit's own sets are blocked.
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                         [&model, id](int index) { model.ChooseItem(id, index); });
        d.combos[id] = combo;
        w = combo;
      } else if (row.cmdType == C_Button) {
        auto* button = new QPushButton(ToQ(row.title));
        button->setAutoDefault(false);
        button->setDefault((row.attrs & CA_DefaultButton) != 0);
        QObject::connect(button, &QPushButton::clicked, button,
                         [&model, id] { model.PressButton(id); });
        w = button;
      } else {
        auto* label = new QLabel(ToQ(row.title));
        d.labels[id] = label;
        w = label;
      }
      w->setEnabled(row.sensitive != notSens);
      placed[{r, c}] = w;
    }
    // A row with one control (the wave label) spans the dialog.
    std::map<int, int> perRow;
    for (const auto& [cell, w] : placed) ++perRow[cell.first];
    for (const auto& [cell, w] : placed) {
      if (perRow[cell.first] == 1) {
        grid->addWidget(w, cell.first, 0, 1, -1);
      } else {
        grid->addWidget(w, cell.first, cell.second);
      }
    }
  }
  for (const CommandObject& row : model.Table()) {
    const std::string text = model.GetString(row.cmdId);
    if (auto it = d.fields.find(row.cmdId); it != d.fields.end() && it->second) {
      const QSignalBlocker block(it->second);
      it->second->setText(ToQ(text));
    }
    if (auto it = d.labels.find(row.cmdId); it != d.labels.end() && it->second) {
      it->second->setText(ToQ(text));
    }
    if (auto it = d.boxes.find(row.cmdId); it != d.boxes.end() && it->second) {
      const QSignalBlocker block(it->second);
      it->second->setPlainText(ToQ(text));
    }
    if (auto it = d.combos.find(row.cmdId); it != d.combos.end() && it->second) {
      const QSignalBlocker block(it->second);
      it->second->clear();
      for (const std::string& item : model.GetChoices(row.cmdId)) it->second->addItem(ToQ(item));
      it->second->setCurrentIndex(model.GetChoice(row.cmdId));
    }
  }
  if (model.HasPosition() && model.Owner() != nullptr) {
    d.dialog->move(vDialogOrigin(*model.Owner()->impl().window) +
                   QPoint(model.PositionX(), model.PositionY()));
  }
  d.dialog->exec();
  return model.ClosedWith() != 0 ? model.ClosedWith() : M_Cancel;
}
