// The update entry handed from the worker to the GUI thread: its ID code is
// read while the worker replaces the entry for each file. Under the
// ThreadSanitizer build (scripts/sanitize) any unguarded access is a report.
#include "webupdate/ConFileTransfer.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// The GUI thread reads the entry's ID code while the worker replaces the
// entry for each file: every read is a whole code of one of the entries.
TEST(FileTransferEntry, TheIDCodeIsReadWholeWhileTheWorkerReplacesTheEntry)
{
    TFileTransfer transfer;
    EXPECT_EQ(transfer.UpdateObjectIDCode(), transfer.UpdateObject()->IDCode());
    std::vector<std::unique_ptr<TUpdateObject>> entries;
    const QStringList codes{QStringLiteral("4.12.300.7"), QStringLiteral("5.0.1.22222")};
    for (const QString& code : codes) {
        entries.push_back(TUpdateObject::CreateTyped(0, umAddOn));
        entries.back()->SetIDCode(code);
    }
    transfer.SetUpdateObject(*entries[0]);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 20000; ++i)
            transfer.SetUpdateObject(*entries[size_t(i % 2)]);
        done = true;
    });
    int reads = 0, torn = 0;
    while (!done.load()) {
        ++reads;
        if (!codes.contains(transfer.UpdateObjectIDCode()))
            ++torn;
    }
    worker.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(transfer.UpdateObjectIDCode(), codes[1]);
}
