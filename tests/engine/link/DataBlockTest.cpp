#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LinkFixture.h"

namespace zm::test {
namespace {

class DataBlocks : public LinkFixture {
protected:
    explicit DataBlocks(NumberFormat nf = NumberFormat::invariant()) : LinkFixture(nf) {}

    // Opens the link and starts the stream at 20 ms per block and 10 mA.
    void startStream() {
        openQuiet();
        ASSERT_TRUE(link.sendCommand("sc 10"));
        ASSERT_TRUE(link.sendCommand("sf 0"));
        ASSERT_TRUE(link.sendCommand("go"));
    }

    // One call of readDataBlock; the blocks it handed over are appended.
    bool readOnce() {
        return link.readDataBlock([this](const BlockValues& v) { blocks.push_back(v); });
    }

    void expectBlockIsSample(const BlockValues& v, int k) const {
        for (int ch = 0; ch < 10; ++ch) {
            const auto [u, ua] = sim->idealSample(ch, 20.0 * k);
            EXPECT_NEAR(v[2 * ch], u, 0.0005) << "channel " << ch << ", block " << k;
            EXPECT_NEAR(v[2 * ch + 1], ua, 0.0005) << "channel " << ch << ", block " << k;
        }
    }

    // The index k of the block that `v` is, or -1 when it is none: every
    // value must be that of block k, so a block made of pieces of two, or
    // with its values shifted by one, matches nothing.
    int blockIndexOf(const BlockValues& v, int maxIndex = 2000) const {
        for (int k = 0; k <= maxIndex; ++k) {
            bool all = true;
            for (int ch = 0; ch < 10 && all; ++ch) {
                const auto [u, ua] = sim->idealSample(ch, 20.0 * k);
                all = std::abs(v[2 * ch] - u) < 0.0005 && std::abs(v[2 * ch + 1] - ua) < 0.0005;
            }
            if (all) return k;
        }
        return -1;
    }

    // Every block handed over is a whole block of the stream, in order.
    void expectWholeBlocksInOrder() const {
        int last = -1;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const int k = blockIndexOf(blocks[i]);
            EXPECT_GT(k, last) << "block " << i << " handed over is not a whole block of the stream after block "
                               << last << " (U1 " << blocks[i][0] << ", Ua10 " << blocks[i][19] << ")";
            last = std::max(k, last);
        }
    }

    std::vector<BlockValues> blocks;
};

TEST_F(DataBlocks, EmptyQueueReturnsAtOnce) {
    openQuiet();
    const auto start = clock.now();
    EXPECT_TRUE(readOnce());
    EXPECT_TRUE(blocks.empty());
    EXPECT_EQ(msSince(start), 0);
}

TEST_F(DataBlocks, OneBlockPerCallInStreamOrder) {
    startStream();
    advanceMs(60);  // blocks 0 to 3 are due
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(readOnce());
        ASSERT_EQ(blocks.size(), static_cast<std::size_t>(k + 1));
        expectBlockIsSample(blocks[k], k);
    }
    EXPECT_GT(blocks[3][1], blocks[1][1]) << "Ua rises";
}

TEST_F(DataBlocks, ABlockSplitAcrossReadsIsCompletedOnALaterCall) {
    sim->faults().blockPieceBytes = 50;
    sim->faults().blockPieceGapMs = 1500;  // longer than one call waits
    startStream();
    EXPECT_TRUE(readOnce());
    EXPECT_TRUE(blocks.empty()) << "the call gave up after its second";
    advanceMs(3000);
    EXPECT_TRUE(readOnce());
    ASSERT_EQ(blocks.size(), 1u);
    expectBlockIsSample(blocks[0], 0);
}

TEST_F(DataBlocks, GarbageTokensGiveZeroAndStrayBytesAreSkipped) {
    sim->faults().blockToken[3] = "1.2.3";
    sim->faults().garbageAfterBlock = "}x{ 9 >\r\n";
    startStream();
    advanceMs(40);
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(readOnce());
    ASSERT_EQ(blocks.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(blocks[k][3], 0.0);
        blocks[k][3] = sim->idealSample(1, 20.0 * k).second;
        expectBlockIsSample(blocks[k], k);
    }
}

TEST_F(DataBlocks, BlocksWithoutExactlyTwentyValuesAreDropped) {
    // Every other block is garbled; the whole ones between them still count.
    const struct {
        const char* what;
        std::set<int> missing;
        std::map<int, std::string> replaced;
    } cases[] = {
        {"U of channel 3 missing", {4}, {}},
        {"Ua of channel 10 missing", {19}, {}},
        {"two values in place of one", {}, {{7, "5.5 6.5"}}},
        {"a value and its blank missing, an extra blank elsewhere", {2}, {{9, "7.25 "}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        blocks.clear();
        sim->faults().missingBlockTokens = c.missing;
        sim->faults().blockToken = c.replaced;
        sim->faults().tokenFaultEvery = 2;
        startStream();
        for (int call = 0; call < 20 && blocks.size() < 3; ++call) {
            ASSERT_TRUE(readOnce());
            advanceMs(5);
        }
        ASSERT_EQ(blocks.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(blockIndexOf(blocks[i]), 2 * i + 1) << "block " << i;
        link.close();
    }
}

TEST_F(DataBlocks, ACommandSentWhileStreamingLeavesNoBlockMadeOfTwo) {
    // Blocks come in pieces, as over USB. The purge before each character
    // of the command cuts into the block on its way, the echo wait reads
    // into the rest of it and may take a digit for the echo. A block begun
    // before the command must not be completed by the tail of another one.
    sim->setHeater(0.0, 1.0);  // "ht 1" leaves the voltages alone
    sim->faults().blockPieceBytes = 16;
    sim->faults().blockPieceGapMs = 1;
    for (int echoDelayMs = 3; echoDelayMs <= 45; echoDelayMs += 6) {
        for (int readAheadMs = 0; readAheadMs <= 60; readAheadMs += 3) {
            SCOPED_TRACE("echo delay " + std::to_string(echoDelayMs) + " ms, read ahead " +
                         std::to_string(readAheadMs) + " ms");
            blocks.clear();
            sim->faults().echoDelayMs = 0;
            startStream();
            advanceMs(readAheadMs);
            ASSERT_TRUE(readOnce());
            sim->faults().echoDelayMs = echoDelayMs;
            link.sendCommand("ht 1");
            sim->faults().echoDelayMs = 0;
            for (int call = 0; call < 10; ++call) {
                ASSERT_TRUE(readOnce());
                advanceMs(5);
            }
            EXPECT_GE(blocks.size(), 5u);
            expectWholeBlocksInOrder();
            link.close();
        }
    }
}

TEST_F(DataBlocks, LineFeedsAndPromptsInsideBlocksAreDropped) {
    sim->faults().lineEnd = "\n";
    sim->faults().promptEvery = 5;
    startStream();
    advanceMs(60);
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(readOnce());
    ASSERT_EQ(blocks.size(), 4u);
    for (int k = 0; k < 4; ++k) expectBlockIsSample(blocks[k], k);
}

TEST_F(DataBlocks, ADeviceThatFailsIsReportedNotTakenForAnEmptyQueue) {
    const struct {
        const char* what;
        std::function<void()> fail;
    } cases[] = {
        {"queue query fails",
         [this] { backend.failOperation(kKT5310, device::Operation::GetStatus, device::Status::IoError); }},
        {"unplugged", [this] { backend.detach(kKT5310); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        blocks.clear();
        startStream();
        advanceMs(20);
        ASSERT_TRUE(readOnce());
        ASSERT_EQ(blocks.size(), 1u);
        c.fail();
        advanceMs(20);
        for (int call = 0; call < 3; ++call) EXPECT_FALSE(readOnce()) << "call " << call;
        EXPECT_EQ(blocks.size(), 1u);
        backend.failOperation(kKT5310, device::Operation::GetStatus, device::Status::Ok);
        link.close();
        backend.attach(sim);
    }
}

TEST_F(DataBlocks, ReadFailureIsReported) {
    startStream();
    advanceMs(20);
    ASSERT_TRUE(readOnce());
    sim->faults().readFails = true;
    EXPECT_FALSE(readOnce());
    EXPECT_EQ(blocks.size(), 1u);
}

TEST_F(DataBlocks, StopEndsTheStreamAndClearedBufferStartsAfresh) {
    startStream();
    advanceMs(100);
    ASSERT_TRUE(readOnce());
    ASSERT_TRUE(link.sendCommand("st"));  // its purge drops the queued blocks
    EXPECT_FALSE(sim->streaming());
    link.clearStreamBuffer();
    advanceMs(100);
    EXPECT_TRUE(readOnce());
    EXPECT_EQ(blocks.size(), 1u);

    ASSERT_TRUE(link.sendCommand("go"));
    ASSERT_TRUE(readOnce());
    ASSERT_EQ(blocks.size(), 2u);
    expectBlockIsSample(blocks[1], 0);
}

class DataBlocksComma : public DataBlocks {
protected:
    DataBlocksComma() : DataBlocks(NumberFormat{',', '.'}) {}
};

TEST_F(DataBlocksComma, WirePointsConvertUnderACommaLocale) {
    startStream();
    advanceMs(20);
    ASSERT_TRUE(readOnce());
    ASSERT_TRUE(readOnce());
    ASSERT_EQ(blocks.size(), 2u);
    expectBlockIsSample(blocks[1], 1);
    EXPECT_NE(blocks[1][1], 0.0);
}

}  // namespace
}  // namespace zm::test
