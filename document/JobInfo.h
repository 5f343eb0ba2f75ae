#pragma once
// The job information (the header node of every job: description, the job's
// own print shifts, template file, notes, writing version, job font, double
// sided and colour coding, lock key, designer settings, list direction), and
// the fine tune: four print shifts that belong to a template and live in a
// ".qzf" file beside the template file.
#include "foundation/BaseControl.h"
#include "platform/gdi/StreamedFont.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class TThermalMaterial;

class TJobInfo : public TNamedControl {
    PLAT_CLASS(TJobInfo, TNamedControl)
public:
    explicit TJobInfo(plat::Component* AOwner);
    ~TJobInfo() override;

    bool Altered = false;
    QString FJobDescription;
    bool FLandSCAPE = false;
    int32_t FmuLeftShift = 0, FmuTopShift = 0, FmuWidthShift = 0, FmuHeightShift = 0;
    QString FJobInfo_Template_FullFileName, FOldTemplateFileName;
    QStringList Notes;
    QString FUserDate, FUserRef, FVHS;
    bool FDoubleSided = false;
    plat::Color FColourBG = plat::clBlack, FColourFG = plat::clBlack;
    int32_t FColourType = 3;
    bool FColourCoded = false;
    QString FKey;
    bool FLock = false;
    bool FSizeToFit = false;
    QString FJobPro;
    int32_t FVersion = 0;
    bool FListDown = false;
    int32_t FRealignAt = 0, FResumeAt = 0, FFineH = 0, FFineV = 0, FPrePrint = 0;
    std::shared_ptr<TThermalMaterial> FMaterial;

    // The job font, made on first use as a copy of the default font.
    plat::Font& GetFont();
    bool HasFont() const { return FJobFont != nullptr; }
    // A copy of Value; nullptr or the default font object itself drops the
    // job font so that the next GetFont starts from the default again.
    void SetFont(const plat::Font* Value);
    // Kept only when it differs and begins with "{" or "[".
    void SetUserDate(const QString& Value);
    QString GetNotesCommaText() const;
    // Always marks the node altered (unless it is being read).
    void SetNotesCommaText(const QString& Value);

    void SetJobDescription(const QString& Value);
    void SetLandscape(bool Value);
    void SetmuLeftShift(int32_t Value);
    void SetmuTopShift(int32_t Value);
    void SetmuWidthShift(int32_t Value);
    void SetmuHeightShift(int32_t Value);
    void SetJobInfo_Template_FullFileName(const QString& Value);

    void Dump(const QString&, bool) override {}

protected:
    void loaded() override;

private:
    void markAltered();
    // The stream reads "Font." into the font it is given; nothing is written
    // for a job that never made one.
    plat::StreamedFont* streamedFont();
    std::unique_ptr<plat::StreamedFont> FJobFont;
};

// Four print shifts in micrometres, held in the node's left, top, width and
// height.
class TFineTune : public TBaseControl {
    PLAT_CLASS(TFineTune, TBaseControl)
public:
    explicit TFineTune(plat::Component* AOwner = nullptr);

    int32_t muLeftShift() const { return left(); }
    int32_t muTopShift() const { return top(); }
    int32_t muWidthShift() const { return width(); }
    int32_t muHeightShift() const { return height(); }
    void SetmuLeftShift(int32_t v) { setLeft(v); }
    void SetmuTopShift(int32_t v) { setTop(v); }
    void SetmuWidthShift(int32_t v) { setWidth(v); }
    void SetmuHeightShift(int32_t v) { setHeight(v); }

    void Add(const TFineTune& src);
    void Sub(const TFineTune& src);
    void Assign(const TFineTune& Source);
    void Clear();
    bool IsZero() const;
    bool Equals(const TFineTune& Obj) const;

    // The ".qzf" file beside the current job's template file; empty when the
    // job names no template.
    static QString FileName();
    // The file's shifts (all 0 first); false when there is no file or it
    // cannot be read (which is shown).
    bool Load();
    // Writes the file (deletes it when every shift is 0: false then).
    bool Save();
    bool Delete();

    // The file form: a resource header and the node record.
    QByteArray ToFileBytes() const;
    // False (nothing changed) when the bytes are not such a file.
    bool FromFileBytes(const QByteArray& bytes);
};

// The fine tune of the current job's template.
TFineTune& CurrentFineTune();
