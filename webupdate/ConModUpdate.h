#pragma once
// TModUpdate: the add-ons of the program (templates, category pictures,
// help files, news and advert videos, feature and settings commands) kept
// up to date without an installer. "FeatureQuery" lists what the service
// offers, "AssetGrab" fetches one asset as a chunked download after its
// name line, "AssetAck" confirms it; each asset is deployed at once.
//
// A failing asset is tried again a bounded number of times with a growing
// pause ("WebUpdate": "AssetAttempts", "AssetRetryDelayMs",
// "AssetRetryMaxDelayMs"), then given up for this run. Commands change the
// program's settings, so they deploy through the GUI call the thread gives
// (never on the worker); software installers are not module updates and
// are skipped. A news or advert video listed with no size is withdrawn:
// acknowledged and deployed (which removes it) without a download.
#include "webupdate/ConDataPost.h"

struct TAssetRetryPolicy {
    int MaxAttempts = 5;
    int FirstDelayMs = 1000;
    int MaxDelayMs = 30000;
    // The settings' values, these defaults where none is stored.
    static TAssetRetryPolicy Load();
};

// Runs a function on the GUI thread and waits for it.
using TGuiCall = std::function<void(const std::function<void()>&)>;

class TModUpdate : public TDataPost {
public:
    static constexpr int ExchangeTimeout = 20; // seconds

    TModUpdate();
    ~TModUpdate() override;

    QString ClassName() const override { return QStringLiteral("TModUpdate"); }
    bool checkInProgress() const override { return TDataPost::checkInProgress() && !FFiles.empty(); }

    TUpdateObject* GetUpd(int index) const;
    void DeleteUpd(int index);
    void ClearFiles();
    int FileCount() const { return int(FFiles.size()); }

    bool FeatureQuery();
    // The transfer's own entry (SetUpdateObject).
    bool AssetGrab();
    bool AssetAck();
    bool Execute() override;

    bool ReloadTemplates() const { return FReloadTemplates; }
    void SetRetryPolicy(const TAssetRetryPolicy& p) { FPolicy = p; }
    const TAssetRetryPolicy& RetryPolicy() const { return FPolicy; }
    void SetGuiCall(TGuiCall call) { FGuiCall = std::move(call); }

private:
    bool DeployCopy();

    TUpdateObjectList FFiles;
    bool FReloadTemplates = false;
    TAssetRetryPolicy FPolicy;
    TGuiCall FGuiCall;
};
