/*
 * Tests the bank comparison helpers. DescribeImageOffset turns a byte offset in the bank image
 * into a record and field name. FirstBankDifference names the first place where two banks differ.
 * The offsets are built from each region's start, so the cases also record the layout the
 * describer expects. The second test shows the order in which FirstBankDifference looks at
 * records, paths and the values derived from them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "bank/bank.h"
#include "files/bank_compare.h"

namespace kb::bank {
namespace {

// Turns an offset inside a region into an offset in the whole bank image, using the region table's
// start.
size_t at(Region r, size_t offset) { return region(r).offset + offset; }

TEST(BankCompare, ImageOffsetsAreNamedByRecordAndField) {
    // Layouts traced from the cases: preset upper parts sit at 512 + 64·n and are numbered from 1,
    // so 2·64 gives "upper 3". Sound zones sit at 64 + 12·n, numbered from 1, so 19 gives "zone
    // 20". Multisample slots sit at 280 + 20·n, numbered from 0. Path lengths take 114 bytes per
    // multisample, so 114 + 113 gives MS0001 slot 113.
    const struct {
        size_t offset;
        const char* name;
    } cases[] = {
        {at(Region::BankFileInfo, 5), "bank_file_info total size"},
        {at(Region::BankFileInfo, 300), "bank_file_info path"},
        {at(Region::GlobalParameter, 113), "global_parameter byte 113"},
        {at(Region::Presets, 12 * kPresetSize + 3), "preset 0012 name"},
        {at(Region::Presets, 12 * kPresetSize + 512 + 2 * 64 + 1), "preset 0012 upper 3 sound number"},
        {at(Region::Presets, 9999 * kPresetSize + 512 + 7 * 64 + 3), "preset 9999 upper 8 status"},
        {at(Region::Sounds, 5 * kBlendSize + 17), "sound 0005 groups"},
        {at(Region::Sounds, 5 * kBlendSize + 64 + 19 * 12 + 2), "sound 0005 zone 20 volume"},
        {at(Region::Multisamples, 1 * kMultisampleSize + 30), "multisample MS0001 comment"},
        {at(Region::Multisamples, 1 * kMultisampleSize + 280 + 48 * 20 + 4), "multisample MS0001 slot 048 length"},
        {at(Region::MultisamplePathLengths, 114 + 113), "path length of multisample MS0001 slot 113"},
        {at(Region::DrumSamples, 32767 * 32 + 25), "drum sample DS 32767 location"},
        {at(Region::DrumMultisamples, 3 * 160 + 32 + 4 * 31), "drum multisample DM0003 zone 32"},
        {at(Region::DrumInstruments, 2 * 64 + 16), "drum instrument DI0002 name"},
        {at(Region::DrumPathLengths, 7), "path length of drum sample DS 00007"},
    };
    for (const auto& c : cases) EXPECT_EQ(DescribeImageOffset(c.offset), c.name) << c.offset;
}

TEST(BankCompare, RecordsComeBeforePathsAndPathsBeforeWhatFollowsFromThem) {
    auto a = std::make_unique<Bank>();
    auto b = std::make_unique<Bank>();
    ClearBank(*a);
    ClearBank(*b);
    // Two cleared banks match, and the result converts to false.
    EXPECT_FALSE(FirstBankDifference(*a, *b));
    b->fileInfo().setTotalSize(1);
    b->multisamplePathLength(2, 3) = 9;
    b->drumPath(4) = "/x.wav";
    // Three fields differ, and the drum path is reported ahead of the path length and the total
    // size.
    EXPECT_EQ(FirstBankDifference(*a, *b), "path of drum sample DS 00004");
    b->drumSampleAt(9).setName("BD");
    // A difference in a record outranks the path difference.
    EXPECT_EQ(FirstBankDifference(*a, *b), "drum sample DS 00009 name");
    b->drumSampleAt(9).initialise();
    b->drumPath(4) = std::string(kEmptyPathMarker);
    // initialise and the empty marker return both to the cleared state, leaving only the path
    // length and the total size, in that order.
    EXPECT_EQ(FirstBankDifference(*a, *b), "path length of multisample MS0002 slot 003");
    b->multisamplePathLength(2, 3) = a->multisamplePathLength(2, 3);
    EXPECT_EQ(FirstBankDifference(*a, *b), "bank_file_info total size");
}

}  // namespace
}  // namespace kb::bank
