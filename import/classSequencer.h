#pragma once
// A number or letter sequence (bases 10, 26 and 36) whose nth value goes with
// the nth output entry. The sequence dialog of the data-entry window edits
// the fields directly.
#include "import/typesXLSImport.h"

#include <QString>
#include <cstdint>
#include <memory>

// A step below 1 (only a stored file can hold one) is refused with this.
class TLegacyReader;
class TLegacyWriter;

class ESequenceException : public ECellException { public: using ECellException::ECellException; };

class TSeqData {
public:
    QString FStart;
    QString FEnd;
    int nMod = 0;
    int nBase = 0;
    int FStep = 1;
    int FRepeat = 1;
    QString sPrefix;
    QString sSuffix;
    bool Fill = false;
    bool Cogged = false;
    bool fFrontFill = false;
    bool FAllowPrefSuff = true;

    void Init();
    int64_t sVal(const QString& text) const;
    int64_t GetnStart() const { return sVal(FStart); }
    int64_t GetnEnd() const { return sVal(FEnd); }
    int64_t nStart() const { return GetnStart(); }
    int64_t nEnd() const { return GetnEnd(); }
    QString Render(int64_t n);
    void SetBase(const QString& s1, const QString& s2);
    // Number of outputs before the sequence wraps; throws ESequenceException for a step below 1.
    int64_t Range() const;
    QString Iterate(int64_t n);
    void Seed(const QString& first, const QString& last);
    void SetFrom(const TSeqData& data);
    std::unique_ptr<TSeqData> Clone() const;
    bool IsEqual(const TSeqData& data) const;

    // Property-style access.
    QString sStart() const { return FStart; }
    void SetsStart(const QString& v) { FStart = v; }
    QString sEnd() const { return FEnd; }
    void SetsEnd(const QString& v) { FEnd = v; }
    int nStep() const { return FStep; }
    void SetnStep(int v); // below 1: ESequenceException
    int nRepeat() const { return FRepeat; }
    void SetnRepeat(int v) { FRepeat = v; }
    QString Prefix() const { return sPrefix; }
    void SetPrefix(const QString& v) { sPrefix = v; }
    QString Suffix() const { return sSuffix; }
    void SetSuffix(const QString& v) { sSuffix = v; }
    bool FrontFill() const { return fFrontFill; }
    void SetFrontFill(bool v) { fFrontFill = v; }
    bool IsCogged() const { return Cogged; }
    void SetIsCogged(bool v) { Cogged = v; }
    bool AllowPrefSuff() const { return FAllowPrefSuff; }
    void SetAllowPrefSuff(bool v) { FAllowPrefSuff = v; }

    static QString StepErrorText(int step);

    // The record "xseq" of older import files: streamIn reads the items
    // after the tag, streamOut writes the tag and the items.
    void streamIn(TLegacyReader& inFile);
    void streamOut(TLegacyWriter& outFile) const;

private:
    QString SplitSeed(const QString& text);
    void CheckStep() const;
};
