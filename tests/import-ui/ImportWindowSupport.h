#pragma once
// Helpers of the import window tests: acting on the modal dialog that shows
// next, answering message dialogs, and mouse events on grid cells.
#include "foundation/ui/Confirm.h"
#include "import/ui/XLSImportGrid.h"
#include "import/classCellTransforms.h"
#include "tests/support/ModalSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace xlstest {

using qvtest::WhenModal;

// The texts of an output list; none without the list.
inline QStringList texts(const TStringObjectList* l)
{
    return l ? l->ToStringList() : QStringList();
}

// The prompt a message dialog shows for a text (long texts are broken into lines).
inline QString shown(const QString& prompt)
{
    QString t = prompt.size() <= 48 && !prompt.contains(u'\r') ? prompt : TfrmConfirm::BreakPrompt(prompt).join(u'\n');
    while (!t.isEmpty() && t.back().unicode() <= 31)
        t.chop(1);
    return t;
}

// Yes and No of the message dialogs: the OK button captioned "Yes" and the
// Cancel button captioned "No".
constexpr int kYes = plat::mrOk;
constexpr int kNo = plat::mrCancel;

// Answers every message dialog; records its prompts.
class DialogAnswers {
public:
    explicit DialogAnswers(int defaultAnswer = kYes) : m_default(defaultAnswer)
    {
        SetDialogAutomation([this](TfrmConfirm& d) {
            prompts << d.GetPrompt();
            headers << d.Header();
            defaults << DefaultButtonResult(d);
            if (!answers.isEmpty())
                return answers.takeFirst();
            return m_default;
        });
    }
    ~DialogAnswers() { SetDialogAutomation({}); }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;
    void clear() { prompts.clear(); headers.clear(); defaults.clear(); }
    QStringList prompts, headers;
    QList<int> defaults;
    QList<int> answers; // taken first, then the default answer

private:
    int m_default;
};

inline QPoint cellCentre(TXLSImportGrid& g, int col, int row)
{
    return g.CellRect(col, row).center();
}

inline void send(TXLSImportGrid& g, QEvent::Type type, int col, int row, Qt::MouseButton button,
                 Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPointF p = cellCentre(g, col, row);
    QMouseEvent e(type, p, g.viewport()->mapToGlobal(p), button, buttons, mods);
    QApplication::sendEvent(g.viewport(), &e);
}

// A drag through the given cells (col, row pairs), pressed on the first.
inline void drag(TXLSImportGrid& g, std::initializer_list<QPoint> cells, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    auto it = cells.begin();
    send(g, QEvent::MouseButtonPress, it->x(), it->y(), button, button, mods);
    QPoint last = *it;
    for (++it; it != cells.end(); ++it) {
        send(g, QEvent::MouseMove, it->x(), it->y(), Qt::NoButton, button, mods);
        last = *it;
    }
    send(g, QEvent::MouseButtonRelease, last.x(), last.y(), button, Qt::NoButton, mods);
}

inline void click(TXLSImportGrid& g, int col, int row, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    drag(g, {QPoint(col, row)}, button, mods);
}

inline QString shotPath(const QString& name)
{
    return QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(name);
}

// Writes a picture of the widget under build/bin for looking at.
inline void saveShot(QWidget& w, const QString& name)
{
    QApplication::processEvents();
    const QImage img = w.grab().toImage();
    EXPECT_FALSE(img.isNull());
    EXPECT_TRUE(img.save(shotPath(name))) << name.toStdString();
}

} // namespace xlstest
