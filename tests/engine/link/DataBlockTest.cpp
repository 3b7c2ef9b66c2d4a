#include <gtest/gtest.h>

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
