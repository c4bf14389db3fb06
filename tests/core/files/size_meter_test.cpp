/*
 * Tests the size meter, which counts filled slots and drum samples and reads each distinct WAV
 * path once into a cache. It can spread that reading over several measure calls. The shared bank
 * is cleared before each test. The first test checks that the meter's sizes match those
 * ValidateBank computes for the same bank. The others check the per-call budget of files, and that
 * recheck treats a cached file as changed only when its write time changed or the file is gone.
 */
#include "files/size_meter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "files/validation.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace kb::bank {
namespace {

using test::WavBuilder;

// One bank serves the whole suite, created and dropped once, and SetUp clears it so that paths
// from one test never reach the next.
class SizeMeterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_bank = std::make_unique<Bank>(); }
    static void TearDownTestSuite() { s_bank.reset(); }
    void SetUp() override { ClearBank(*s_bank); }
    Bank& b() { return *s_bank; }
    static std::unique_ptr<Bank> s_bank;
};
std::unique_ptr<Bank> SizeMeterTest::s_bank;

// The meter must agree with the validation on every kind of file: good, missing, not a WAV,
// empty data, used twice, in slots and in drums.
TEST_F(SizeMeterTest, FiguresAgreeWithTheValidation) {
    test::ScopedTempDir dir;
    WavBuilder().dataBytes(1000).writeTo(dir.file("a.wav"));
    WavBuilder().channels(2).dataBytes(5000).writeTo(dir.file("b.wav"));
    WavBuilder().data({}).writeTo(dir.file("empty.wav"));
    test::WriteBytes(dir.file("text.wav"), {'h', 'e', 'l', 'l', 'o'});
    b().multisamplePath(1, 0) = dir.file("a.wav");
    b().multisamplePath(1, 1) = dir.file("a.wav");
    b().multisamplePath(9999, 113) = dir.file("b.wav");
    b().multisamplePath(2, 5) = dir.file("missing.wav");
    b().multisamplePath(2, 6) = dir.file("empty.wav");
    b().multisamplePath(2, 7) = dir.file("text.wav");
    b().drumPath(0) = dir.file("b.wav");
    b().drumPath(32767) = dir.file("missing.wav");

    SizeMeter meter;
    const SizeMeterFigures f = meter.measure(b());
    EXPECT_EQ(f.filledSlots, 6u);
    EXPECT_EQ(f.filledDrumSamples, 2u);
    EXPECT_EQ(f.pendingFiles, 0u);
    // The cache holds five distinct paths, including the missing and bad ones, and each path used
    // twice is read only once.
    EXPECT_EQ(meter.cachedFiles(), 5u);

    test::TestUi ui;
    ui.no().no().no();  // the three report offers
    BankSizeInfo sizes;
    ValidateBank(b(), sizes, ui);
    EXPECT_EQ(f.sampleDataSize, sizes.sampleDataSize);
    EXPECT_EQ(f.namesDataSize, sizes.namesDataSize);
    EXPECT_EQ(f.totalSize, sizes.totalSize);
    // a.wav holds 1000 bytes, which is 2 sectors of 512, and fills two slots. b.wav holds 5000
    // bytes, which is 10 sectors, and fills a slot and a drum. The missing, empty and text files
    // add nothing.
    EXPECT_EQ(f.sampleDataSize, (2 * 2 + 2 * 10) * 512u);
}

TEST_F(SizeMeterTest, BudgetLeavesFilesPendingUntilTheNextMeasure) {
    test::ScopedTempDir dir;
    for (int i = 0; i < 5; ++i) {
        const std::string p = dir.file(std::to_string(i) + ".wav");
        WavBuilder().dataBytes(512).writeTo(p);
        b().multisamplePath(3, size_t(i)) = p;
    }
    SizeMeter meter;
    // A budget of 2 reads two new files per call, so five files leave 3, then 1, then 0 pending,
    // and only files already read add to the size.
    SizeMeterFigures f = meter.measure(b(), 2);
    EXPECT_EQ(f.pendingFiles, 3u);
    EXPECT_EQ(f.sampleDataSize, 2 * 512u);
    f = meter.measure(b(), 2);
    EXPECT_EQ(f.pendingFiles, 1u);
    f = meter.measure(b(), 2);
    EXPECT_EQ(f.pendingFiles, 0u);
    EXPECT_EQ(f.sampleDataSize, 5 * 512u);
}

TEST_F(SizeMeterTest, AFileIsLookedAtAgainOnlyWhenItsTimeChanged) {
    test::ScopedTempDir dir;
    const std::string p = dir.file("grow.wav");
    WavBuilder().dataBytes(512).writeTo(p);
    b().multisamplePath(1, 0) = p;
    SizeMeter meter;
    EXPECT_EQ(meter.measure(b()).sampleDataSize, 512u);

    // Same time, new content: the cache is trusted.
    const auto time = std::filesystem::last_write_time(p);
    WavBuilder().dataBytes(4096).writeTo(p);
    std::filesystem::last_write_time(p, time);
    // recheck returns how many cached files it found changed; the old time was put back, so it
    // finds none and the stale 512 stays.
    EXPECT_EQ(meter.recheck(10), 0u);
    EXPECT_EQ(meter.measure(b()).sampleDataSize, 512u);

    std::filesystem::last_write_time(p, time + std::chrono::seconds(5));
    EXPECT_EQ(meter.recheck(10), 1u);
    EXPECT_EQ(meter.measure(b()).sampleDataSize, 4096u);

    std::filesystem::remove(p);
    // A removed file also counts as changed and afterwards adds no sectors.
    EXPECT_EQ(meter.recheck(10), 1u);
    EXPECT_EQ(meter.measure(b()).sampleDataSize, 0u);
}

}  // namespace
}  // namespace kb::bank
