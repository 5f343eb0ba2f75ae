#pragma once
// Transform records of the older import files. The reader only passes over
// them: they are read into these objects and dropped, never applied.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TLegacyReader;

class TTransObj {
public:
    virtual ~TTransObj() = default;
    int Col = 0;
    int Row = 0;
    bool IsGlobal = false;
};

class TTransReplace : public TTransObj {
public:
    QString Replace;
    QString Source;
};

class TFormat {
public:
    virtual ~TFormat() = default;
    int TargetPos = 0;
};
class TReformat : public TFormat {
public:
    int Pos = 0;
    int EPos = 0;
};
class TRefInsert : public TFormat {
public:
    QChar cInsert;
};

class TTransSplit : public TTransObj {
public:
    std::vector<std::unique_ptr<TFormat>> Formats;
    QStringList Exemptions;
    int RangeStart = 0;
    int RangeEnd = 0;
    bool StripBlanks = false;
};

class TTransformList {
public:
    std::vector<std::unique_ptr<TTransObj>> Items;
    // A count, then that many tagged records.
    void streamIn(TLegacyReader& inFile);
};
