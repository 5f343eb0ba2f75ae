#pragma once
// The panel windows' suites: the dialogs a test answers and records, and
// the designers a favourite is made of.
#include "foundation/ui/Confirm.h"
#include "panels/model/Design_PanelStorage.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "tests/panels/PanelsTestSupport.h"

#include <QRegularExpression>
#include <QWidget>

#include <deque>

namespace qvtest {

// Answers the program's message dialogs in order (mrOk: Yes or OK, mrCancel:
// No or Close; No when no answer is left) and records each.
class TDialogRecorder {
public:
    struct Seen {
        QString prompt; // without line breaks
        QString header;
        bool question;  // Yes and No
        bool defaultNo;
    };
    TDialogRecorder()
    {
        SetDialogAutomation([this](TfrmConfirm& d) {
            QString prompt = d.GetPrompt();
            prompt.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
            seen.push_back({prompt.simplified(), d.Header(), !d.btnOk->isHidden() && d.btnOk->text() == "&Yes",
                            DefaultButtonResult(d) == plat::mrCancel});
            if (answers.empty())
                return int(plat::mrCancel);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~TDialogRecorder() { SetDialogAutomation({}); }
    std::vector<Seen> seen;
    std::deque<int> answers;
};

// A copper panel on a 50 mm roll with its strips, laid out for `lines` lines.
struct TDesignPair {
    TDesignBox panelBox, stripBox;
    TPatchPanelDesigner panel{&panelBox, false};
    TPanelLabelDesigner strips{&panel, &stripBox, 50000, false};

    void Design(int rows, int groups, int ports, int32_t stripMu, bool titles, int lines, int splits = 1)
    {
        panel.BeginUpdate();
        panel.SetUserRowsPerPanel(rows);
        panel.SetUserGroupsPerRow(groups);
        panel.SetUserPortsPerGroup(ports);
        panel.SetStripHeightMu(stripMu);
        panel.SetPortsAndTitles(titles ? ptPortsAndTitles : ptPorts);
        panel.EndUpdate();
        panel.SetDataLengths({{lines, titles ? (lines + ports - 1) / ports : 0}});
        panel.AutoLayout();
        const TQzPaperLayout* l = ThermalRollPapers().FindByHeightMu(50000)->FindLayoutByHeightMu(stripMu);
        strips.BeginUpdate();
        strips.SetRollHeightMM(50);
        if (l)
            strips.ReadPaperSettings(*l);
        strips.SetStripHeightMu(stripMu);
        strips.EndUpdate();
        if (strips.BuildConfigCount() > 0)
            strips.BuildConfig(0)->SetSplitCount(splits);
        strips.AutoLayout();
    }
};

// The whitespace-free form of a text (prompts are broken into lines).
inline QString Flat(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

void SaveShot(QWidget& w, const QString& name);

} // namespace qvtest
