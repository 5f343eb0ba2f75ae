// The window half of the stock accounting (printing/RFIDUtils): mounting a
// VozeRuv through the material selection window or the file dialog.
#include "printing/RFIDUtils.h"

#include "foundation/ui/Confirm.h"
#include "printing/FiledTag.h"
#include "printing/options/PrintServices.h"
#include "printing/options/ThermalOptions.h"
#include "printing/ui/MaterialSel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace {

// Reads the stored folder back to one that exists: cut to the parent until
// it does; nothing usable left gives the home folder.
QString existingFolder(QString folder)
{
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        qsizetype cut = -1;
        for (QChar sep : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
            cut = std::max(cut, folder.left(folder.size() - 1).lastIndexOf(sep));
        if (cut < 0) {
            folder.clear();
            break;
        }
        folder = folder.left(cut);
        if (folder.isEmpty())
            folder = QStringLiteral("/");
    }
    return folder.isEmpty() ? QDir::homePath() : folder;
}

} // namespace

bool TRFIDUtils::ReadFile()
{
    TBusy busy;
    const TRFIDUtilsHooks& hooks = RFIDUtilsHooks();
    if (hooks.SendRFIDMessage)
        hooks.SendRFIDMessage();
    // Only a record read from a card blocks VozeRuvs; a mounted VozeRuv
    // names its own identity, not a card.
    auto* mounted = dynamic_cast<TRFIDTagData*>(ProgramThermalOptions().RFIDTag().get());
    if (NamesPresentCard(mounted)) {
        ShowInfo(QStringLiteral("A hardware tag is detected and usable. Becuase of this, VozeRuvs may not be "
                                "used.\r\n\r\nDismount the reader from the box to use material via an imported "
                                "VozeRuv."));
        return true;
    }
    if (TFiledTagList::MaterialsCount() > 0) {
        TfrmMaterialSel window;
        const int result = hooks.RunMaterialSel ? hooks.RunMaterialSel(window) : window.ShowModal();
        if (result == plat::mrOk) {
            if (!window.FTagSelected)
                return false;
            ProgramThermalOptions().SetRFIDTag(window.FTagSelected->CloneMaterial());
            return true;
        }
        if (result != TfrmMaterialSel::mrImport)
            return false;
    }
    const QString key = QStringLiteral("Files\\Current");
    const QString name = QStringLiteral("InstAllerDir");
    const QString folder = existingFolder(PrintServices().ReadString(key, name, QString()));
    QString fileName, chosenFolder;
    bool chosen = false;
    if (hooks.OpenVozeRuvDialog) {
        chosen = hooks.OpenVozeRuvDialog(folder, fileName, chosenFolder);
    } else {
        fileName = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open VozeRuv"), folder,
                                                QStringLiteral("VozeRuv (*.qzr)"));
        chosen = !fileName.isEmpty();
        chosenFolder = QFileInfo(fileName).absolutePath();
    }
    if (!chosen)
        return false;
    auto record = std::make_shared<TFiledTagData>();
    const bool ok = record->ImportTag(fileName);
    if (ok)
        ProgramThermalOptions().SetRFIDTag(record);
    if (!chosenFolder.isEmpty() && chosenFolder != folder)
        PrintServices().WriteString(key, name, chosenFolder);
    return ok;
}
