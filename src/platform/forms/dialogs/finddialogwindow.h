#pragma once

#include "platform/ui/messagebox.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kiv {

// The modeless find or replace window. Each press of "Найти далее", "Заменить" or "Заменить все"
// hands the texts and options typed to the sink; closing it ("Отмена", Escape, the title bar)
// hands a closing. The sink runs under the exception boundary. Children have object names
// ("kivFindText", "kivReplaceText", "kivMatchCase", "kivWholeWord", "kivDown", "kivFindNext",
// "kivReplace", "kivReplaceAll") so that tests reach them.
class FindDialogWindow : public QDialog
{
public:
    explicit FindDialogWindow(const FindDialogRequest &request, QWidget *parent = nullptr);

    void setSink(FindDialogSink sink) { m_sink = std::move(sink); }
    // Hides the window without handing a closing (the program closed it).
    void closeQuietly();
    // What the window would hand back now for the given kind.
    FindDialogEvent eventFor(FindDialogEvent::Kind kind, TFindOption flag) const;

private:
    void send(FindDialogEvent::Kind kind, TFindOption flag);
    void closed();

    TFindOptions m_options;
    FindDialogSink m_sink;
    bool m_quiet = false;
    QLineEdit *m_findText = nullptr;
    QLineEdit *m_replaceText = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QCheckBox *m_wholeWord = nullptr;
    QGroupBox *m_direction = nullptr;
    QRadioButton *m_down = nullptr;
    QPushButton *m_findNext = nullptr;
};

} // namespace kiv
