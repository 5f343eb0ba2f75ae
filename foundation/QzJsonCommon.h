#pragma once
// The software-information pairs "OEM", "Edition" and "Version" that the
// program writes into its JSON documents, and the developers' folders for
// diagnostic output.
#include "platform/json/Json.h"

#include <QString>

enum TQzJsonOption : unsigned { qzVersion = 1, qzOEM = 2, qzEdition = 4 };
using TQzJsonOptions = unsigned; // set of TQzJsonOption
constexpr TQzJsonOptions qzAllSoftwareInfo = qzVersion | qzOEM | qzEdition;

class TQzJsonCommon {
public:
    TQzJsonCommon() = delete;
    // Appends the chosen pairs, in the order OEM, Edition, Version.
    static void AddSoftwareInfoToJson(plat::JsonObject& aJsonObject, TQzJsonOptions aOptions);
    // Missing pairs read as "" (OEM, Edition) and "4.0.0.0" (Version).
    static void GetSoftwareInfoFromJson(const plat::JsonObject& aJsonObject, QString& OEM, QString& Version,
                                        QString& Edition);
};

// The program's edition name, "verExtreme".
QString EditionName();
// Name of the running build's brand, e.g. "oemQz".
QString OEMVersionName();

// $QZROOT (or the built-in developer folder) with a trailing "/".
QString GetDeveloperRoot();
// The build option QV_DEVELOPMENT_BUILD (on in the developers' tree and its
// tests, off for the product): developers' diagnostics such as the job text
// dump run only when it is on.
bool IsDevelopmentBuild();
// Tests of the product's path: 0 or 1 overrides the build option, -1 puts it back.
void SetDevelopmentBuildOverride(int value);
// GetDeveloperRoot() + "~SCDumps/", created with its parents.
QString GetDumpsFolder();
