#pragma once
// Save, load and save again of a whole design: the two texts must be the
// same to the byte, and a loaded box of the same classes comes back.
#include "designer/DesignBox.h"
#include "designer/DesignBoxItemList.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

// Identities are given afresh by every load: number them as the canvas's own test does.
inline void RenumberDesignItems(TDesignBox& box)
{
    int32_t id = 1;
    for (auto* item : box.Items())
        item->SetID(id);
}

// The loaded box; where the texts differ both are written as build/bin/<dumpName>-first/-second.json.
inline std::unique_ptr<TDesignBox> ExpectDesignRoundTripsUnchanged(TDesignBox& box, const QString& dumpName)
{
    RenumberDesignItems(box);
    const QString first = box.asJson();
    auto loaded = std::make_unique<TDesignBox>();
    loaded->LoadFromJson(first);
    RenumberDesignItems(*loaded);
    EXPECT_EQ(loaded->Items().Count(), box.Items().Count());
    for (int i = 0; i < std::min(loaded->Items().Count(), box.Items().Count()); ++i)
        EXPECT_EQ(loaded->Items()[i]->ClassName(), box.Items()[i]->ClassName());
    const QString second = loaded->asJson();
    EXPECT_TRUE(second == first) << dumpName.toStdString();
    if (second != first) {
        QFile a(QStringLiteral(QV_BIN_DIR "/%1-first.json").arg(dumpName));
        QFile b(QStringLiteral(QV_BIN_DIR "/%1-second.json").arg(dumpName));
        if (a.open(QIODevice::WriteOnly))
            a.write(first.toUtf8());
        if (b.open(QIODevice::WriteOnly))
            b.write(second.toUtf8());
    }
    return loaded;
}
