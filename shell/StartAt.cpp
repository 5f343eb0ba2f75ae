/*
 * Asks for the sheet row at which printing begins and stores the answer in the main window.
 * RunStartAtLine loads one shared window with the template's row count and the current row, runs
 * it modally, then reads the row back from the hidden edit. That edit follows the up-down through
 * a valueChanged connection, so the result depends on the two staying linked.
 */
#include "shell/StartAt.h"

#include "document/JobSet.h"
#include "foundation/ui/DialogButtons.h"
#include "foundation/ui/Confirm.h"
#include "shell/Main.h"
#include "shell/MainJobCommands.h"
#include "foundation/Utils.h"
#include "foundation/ui/VideoViewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

TfrmStartAt::TfrmStartAt(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("frmStartAt"));
    setWindowTitle(QStringLiteral("Start at line"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewHeaderLabel(this, QStringLiteral("Start at Line")));
    auto* row = new QHBoxLayout;
    edtStartAt = new QLineEdit(QStringLiteral("1"), this);
    edtStartAt->setObjectName(QStringLiteral("edtStartAt"));
    edtStartAt->setReadOnly(true);
    UpDown1 = new TStartAtUpDown(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    // Only row 1 can be chosen until RunStartAtLine raises the maximum to the template's row
    // count.
    UpDown1->setRange(1, 1);
    UpDown1->setValue(1);
    UpDown1->setGroupSeparatorShown(false);
    // One number, one control: the up-down shows the number it counts (the
    // read-only edit it is associated with carries the text, unseen).
    edtStartAt->hide();
    UpDown1->setMinimumWidth(ScaleForDpi(90));
    row->addWidget(UpDown1);
    row->addStretch();
    layout->addLayout(row);
    QHBoxLayout* buttons = NewOkCancelRow(this, btnOk, btnCancel);
    btnVideo = new plat::Button(QStringLiteral("View tutorial"), this);
    btnVideo->setObjectName(QStringLiteral("btnVideo"));
    buttons->addWidget(btnVideo);
    layout->addLayout(buttons);
    connect(btnVideo, &QPushButton::clicked, this, [] { ShowVideo(QStringLiteral("Start-at-Line.mp4")); });
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) { edtStartAt->setText(QString::number(v)); });
}

void TfrmStartAt::showEvent(QShowEvent* e)
{
    TBaseForm::showEvent(e);
    UpDown1->setFocus();
}

TfrmStartAt& frmStartAt()
{
    static QPointer<TfrmStartAt> window;
    // The QPointer turns null when the window is destroyed, so the next call makes a new one
    // instead of returning a dangling reference.
    if (!window)
        window = new TfrmStartAt;
    return *window;
}

void RunStartAtLine(TformMain& main)
{
    TJobSet* job = CurrentJob();
    int across = 0, down = 0;
    if (!job || !RowsInTemplate(*job, across, down) || down < 1) {
        ShowInfo(QStringLiteral("Unable to set row to start at\r\n - no template information available"));
        return;
    }
    // A row kept from a longer template falls back to the first: with 8 rows, 12 becomes 1. This
    // holds even if the user then cancels.
    if (main.iStartRow < 1 || main.iStartRow > down)
        main.iStartRow = 1;
    TfrmStartAt& w = frmStartAt();
    // The maximum goes first because a spin box clamps its value to the range: under a maximum of
    // 1, row 5 would become 1.
    w.UpDown1->setMaximum(down);
    w.UpDown1->setValue(main.iStartRow);
    // setValue emits no valueChanged when the number stays the same, so the edit is filled here
    // too.
    w.edtStartAt->setText(QString::number(main.iStartRow));
    if (w.ShowModal() != plat::mrOk)
        return;
    bool ok = false;
    const int row = w.edtStartAt->text().toInt(&ok);
    if (!ok)
        return;
    // std::clamp needs its lower bound not above the upper; the early return for down < 1 ensures
    // that.
    main.iStartRow = std::clamp(row, 1, down);
    main.UpdateListOffsets();
    main.RefreshImage();
}
