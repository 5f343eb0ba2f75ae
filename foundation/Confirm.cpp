#include "foundation/Confirm.h"

#include <QApplication>
#include <QMessageBox>

// Plain message box until the shared confirmation window replaces it.
bool ShowInfo(const QString& prompt, const QString& header, const QString& caption)
{
    QMessageBox box(QMessageBox::Information,
                    caption.isEmpty() ? QApplication::applicationName() : caption,
                    header.isEmpty() ? QStringLiteral("Information") : header);
    box.setInformativeText(prompt);
    box.exec();
    return false;
}
