#pragma once
// List data: for one build of the job being edited, each label list of the
// page template with its template labels across and down, how each template
// label is split across and down, and how the build's definition, list and
// counters are named. The data-entry window rebuilds it when the current
// build changes.
#include "document/LabSet.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TJobSet;
class TLabelDefinition;
class TUserTemplate;
class TUserTemplateList;

class TListData {
public:
    TListData(int i, int a, int d, int b);

    TJobSet* Job = nullptr; // not owned
    TOFFsetType OffsetTo = OS_Label;

    int IndexOfUTL() const { return FIndexOfUTL; }
    int Across() const { return FAcross; }
    int Down() const { return FDown; }
    int SplitAcross() const { return FSplitAcross; }
    int SplitDown() const { return FSplitDown; }
    int SplitTotal() const { return FSplitAcross * FSplitDown; }
    int BuildNumber() const { return FBuildNumber; }
    // Sizes below 1 become 1, a negative index 0.
    void SetIndexOfUTL(int v);
    void SetAcross(int v);
    void SetDown(int v);
    void SetSplitAcross(int v);
    void SetSplitDown(int v);

    // The user template list at IndexOfUTL of the job's current option.
    TUserTemplateList* UTL() const;
    TUserTemplate* UT(int index) const;
    // "Build n", then the list's name when the current job's template has
    // several label lists (row != 0), then " Row r" when split down (row > 0).
    QString BuildName(int row) const;
    // The job's definition named BuildName(-1), made from the first template
    // (its width divided by SplitAcross) when there is none; nullptr without
    // a template.
    TLabelDefinition* LabelDefinition() const;
    // Labels before the build's first label (0 for build 1 and when the
    // build's list does not exist).
    int32_t StartAtOffs() const;

    // Name parsing of free text.
    static int extractInt(const QString& s);
    static int extractFollowingInt(const QString& after, const QString& s);
    static int BuildNum(const QString& s);
    static int RowNum(const QString& s);
    static QString ExtractName(const QString& s);
    static QString ExtractListName(const QString& s);

private:
    int FSplitDown = 1, FSplitAcross = 1, FDown = 1, FIndexOfUTL = 0, FAcross = 1, FBuildNumber = 1;
};

class TListDataList {
public:
    TListDataList() = default;
    ~TListDataList();

    TJobSet* Job = nullptr;
    int ListIndex = 0;
    int BuildCount = 1;
    int CurrentBuildNumber = 0;

    void Clear();
    int ListCount() const { return int(FItems.size()); }
    // -1: the entry at ListIndex; outside the list: the default entry.
    TListData* GetItem(int index);
    void Add(std::unique_ptr<TListData> item) { FItems.push_back(std::move(item)); }
    // One entry per label list of aJob's template. Template lists are found
    // by their list numbers 1 ... n; a number no list carries gives an entry
    // with the default sizes.
    void InitLData(int aBuildNumber, TJobSet* aJob);

private:
    std::vector<std::unique_ptr<TListData>> FItems;
    std::unique_ptr<TListData> FDefault;
};

// The process-wide list data.
TListDataList& CurrentListDataList();
