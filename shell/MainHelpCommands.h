#pragma once
// The main window's Help menu: the about box, the help videos, the brand's
// web pages, the documents shipped with the program, feedback and the RFID
// tag information. Documents and addresses go to the desktop through
// platform/shell as documents; nothing here starts a program.
#include "foundation/ProductInfo.h"

#include <QString>

class TformMain;

void InstallMainHelpCommands(TformMain& main);

// The brand's brochure file name ("Orlenby Brochure.pdf", ...).
QString BrochureFileName(TOEMVersion brand);
// The per-product folder's "Video/News/" folder, where the brochure and the
// licence lie.
QString HelpDocumentsFolder();
// The maker's own web address (per-user "settings" "MakerWebAddress",
// default DefaultMakerWebAddress()); the distributors' page lies below it.
QString MakerWebAddress();
QString DefaultMakerWebAddress();
// The maker's WhatsApp support chat (per-user "settings" "WhatsAppSupport").
QString WhatsAppSupportLink();
QString DefaultWhatsAppSupportLink();
// The brand's order page: its web address and "freeware_ord.htm" (cable
// maker: "tormaque/tormaque_ord.htm"; network-infrastructure brand: the
// address alone).
QString OrderLabelsAddress(TOEMVersion brand, const QString& webAddress);
// "RFID Label &Info": what the tag in front of the reader (or the mounted
// VozeRuv) says, or why nothing can be shown.
void ShowRFIDLabelInfo(const TformMain& main);
