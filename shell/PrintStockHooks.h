#pragma once
// What the print command asks of the label-stock accounting and the print
// log (TRFIDUtils, TBox.RollMountPrompt, TPrintLogFile.log). Start-up fills
// the entries from those classes; an empty entry leaves its step out, as
// printing without the RFID switch does (and an empty Log writes no entry).
#include <QString>

#include <cstdint>
#include <functional>

class TBox;
class TMaterial;

struct TPrintStockHooks {
    // Makes sure material for the open job is mounted; false stops the run
    // (the user has been told why).
    std::function<bool()> BeginPrinting;
    // The mounted material of the active thermal printer, else the options
    // window's; nullptr when there is none.
    std::function<TMaterial*()> GetCurrentTag;
    // Material fed per printed page (millimetres).
    std::function<int32_t(TMaterial& tag)> FeedLength;
    // Units needed for the rest of the run on the current print record.
    std::function<int32_t(int32_t rolls)> CalcRequired;
    // Puts rolls of the tag's box in use; message: a shortfall or warning.
    std::function<bool(TMaterial& tag, int32_t rolls, int32_t required, QString& message)> AllocateRolls;
    std::function<bool(bool inPrint, bool changeNeeded)> VerifyMaterial;
    std::function<bool(bool inPrint)> VerifyQuantity;
    std::function<bool(TBox& box, const QString& materialName, bool forced, bool first)> RollMountPrompt;
    // One print log record (item type 2 is a run's usage).
    std::function<void(int32_t count, int32_t fixed, const QString& user, TMaterial& material, int itemType,
                       int32_t notFixed)>
        Log;
};

TPrintStockHooks& PrintStockHooks();

// The installation's user as print log records and new material name it:
// the login name, at most 32 characters.
QString PrintUserIdentifier();
