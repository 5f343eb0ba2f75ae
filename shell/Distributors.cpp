/*
 * Reads the tab-separated distributor file into rows of five fields and shows them in a list of
 * five columns. Each showing of the window clears the list and reads the file again, so an edit to
 * the file appears at the next opening. Column widths follow the usable width, on showing and
 * after a resize. Short lines are padded and reported once, after the list is filled.
 */
#include "shell/Distributors.h"

#include "foundation/ui/DialogButtons.h"
#include "foundation/ui/Confirm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTextStream>
#include <QTreeWidget>
#include <QVBoxLayout>

QString DistributorListFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("QZ Distributor List.txt"));
}

TDistributorList ReadDistributorList(const QString& fileName)
{
    TDistributorList list;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return list;
    QTextStream in(&f);
    bool first = true;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Headings and lines under five characters are passed over before the field check, so they
        // do not set DataError.
        if (line.left(11) == QLatin1String("Distributor") || line.size() < 5)
            continue;
        QStringList fields;
        QString rest = line;
        // Four tabs part five fields. A line holding just A and B gives A, B and three empty
        // fields and sets DataError; tabs after the fourth stay inside the last field.
        for (int i = 0; i < 4; ++i) {
            const qsizetype tab = rest.indexOf(QLatin1Char('\t'));
            if (tab < 0) {
                list.DataError = true;
                break;
            }
            fields << rest.left(tab);
            rest = rest.mid(tab + 1);
        }
        fields << rest; // the last field found takes the rest of the line
        while (fields.size() < 5)
            fields << QString();
        // A filled first field starts a new distributor and gets an empty row above it, except at
        // the top of the list. A line with an empty first field continues the distributor before
        // it.
        if (!first && !fields[0].isEmpty())
            list.Rows.push_back(QStringList(5, QString()));
        first = false;
        list.Rows.push_back(fields);
    }
    return list;
}

// The last two columns share what the first three leave, so rounding loses no pixel and the widths
// add up to w. For w = 640, a is 32 and the widths are 176, 90, 146, 114 and 114.
std::vector<int> DistributorColumnWidths(int w)
{
    const int a = w / 20;
    const int c1 = a + w / 5 + a / 2, c2 = w / 6 - a / 2, c3 = a + w / 6 + a / 4;
    const int rest = w - c1 - c2 - c3;
    return {c1, c2, c3, rest / 2, rest - rest / 2};
}

TfrmDistributors::TfrmDistributors(QWidget* parent) : TBaseForm(parent), FileName(DistributorListFile())
{
    setObjectName(QStringLiteral("frmDistributors"));
    setWindowTitle(QStringLiteral("List of Distributors"));
    auto* layout = new QVBoxLayout(this);
    lvDistributors = new QTreeWidget(this);
    lvDistributors->setObjectName(QStringLiteral("lvDistributors"));
    lvDistributors->setRootIsDecorated(false);
    lvDistributors->setHeaderLabels({QStringLiteral("Distributor"), QStringLiteral("Country"), QStringLiteral("eMail"),
                                     QStringLiteral("Phone"), QStringLiteral("Fax")});
    lvDistributors->header()->setStretchLastSection(false);
    layout->addWidget(lvDistributors);
    btnOk = NewOkButton(this);
    layout->addWidget(btnOk, 0, Qt::AlignHCenter);
    resize(640, 360);
}

void TfrmDistributors::showEvent(QShowEvent* e)
{
    TBaseForm::showEvent(e);
    lvDistributors->clear();
    const TDistributorList list = ReadDistributorList(FileName);
    for (const QStringList& row : list.Rows)
        new QTreeWidgetItem(lvDistributors, row);
    sizeColumns();
    if (list.DataError)
        ShowInfo(QStringLiteral("Distributor list data error"));
}

void TfrmDistributors::resizeEvent(QResizeEvent* e)
{
    TBaseForm::resizeEvent(e);
    sizeColumns();
}

void TfrmDistributors::sizeColumns()
{
    int w = lvDistributors->viewport()->width();
    if (lvDistributors->verticalScrollBar()->isVisible())
        w = lvDistributors->width() - lvDistributors->verticalScrollBar()->width();
    const std::vector<int> widths = DistributorColumnWidths(w);
    for (int i = 0; i < 5; ++i)
        lvDistributors->setColumnWidth(i, widths[size_t(i)]);
}
