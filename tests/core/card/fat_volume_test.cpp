// Boot sector classification on images made by the real mkfs tools, the mount table parser and
// the directory reader.
#include "card/fat_volume.h"

#include <gtest/gtest.h>

#include "card/card_volume.h"
#include "support/fat_image.h"
#include "support/temp_dir.h"

namespace kb::card {
namespace {

// One mkfs run per case: the arguments, the image size in bytes, and the kind and file system name
// the boot sector must yield.
struct KindCase {
    const char* mkfs;  // mkfs.vfat arguments; "exfat" for mkfs.exfat
    uint64_t sizeBytes;
    FatKind kind;
    const char* name;
};

// Each case formats a fresh image with the real tool and checks the parsed kind; FAT images are
// also checked for label, root entries and free cluster count.
TEST(CardFatVolume, BootSectorTellsFat12Fat16Fat32AndExFatApart) {
    const KindCase cases[] = {
        {"-F 12", uint64_t{4} << 20, FatKind::Fat12, "FAT12"},
        {"-F 16", uint64_t{32} << 20, FatKind::Fat16, "FAT16"},
        {"-F 32", uint64_t{64} << 20, FatKind::Fat32, "FAT32"},
        {"exfat", uint64_t{16} << 20, FatKind::ExFat, "exFAT"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.mkfs);
        test::ScopedTempDir dir;
        // exFAT uses a separate formatter, so the vfat argument string is passed empty and the
        // last flag selects mkfs.exfat.
        const bool exfat = std::string(c.mkfs) == "exfat";
        test::MountedFatImage image(dir.path(), exfat ? "" : c.mkfs, c.sizeBytes, false, "LBL",
                                    exfat);
        // When the formatter is missing or fails, the test is skipped with its reason instead of
        // failing.
        if (!image.made())
            GTEST_SKIP() << image.reason();
        FatVolumeReader reader;
        ASSERT_TRUE(reader.open(image.image())) << reader.error();
        EXPECT_EQ(reader.boot().kind, c.kind);
        EXPECT_STREQ(FileSystemName(reader.boot().kind), c.name);
        // Label, root listing and free count are checked only on FAT12/16/32; exFAT stops at
        // classification.
        if (c.kind != FatKind::ExFat) {
            EXPECT_EQ(reader.label(), "LBL");
            const auto root = reader.rootDirectory();
            ASSERT_TRUE(root.has_value());
            ASSERT_EQ(root->size(), 1u);  // the label entry only
            EXPECT_TRUE((*root)[0].isVolumeLabel());
            // A fresh volume: every cluster but the root directory's is free.
            const auto free = reader.countFreeClusters();
            ASSERT_TRUE(free.has_value());
            // The +1 allows for the one cluster taken by the root directory.
            EXPECT_GE(*free + 1, reader.boot().clusterCount);
        }
        // Only FAT32 has an FSInfo sector; its stored free count must agree with the count from
        // walking the FAT.
        if (c.kind == FatKind::Fat32) {
            EXPECT_EQ(reader.fsInfoFreeClusters(), reader.countFreeClusters());
        }
    }
}

// Each step adds one more valid-looking field to an all-zero sector; the result stays Unknown
// until an NTFS OEM name appears.
TEST(CardFatVolume, DamagedOrForeignSectorsAreUnknown) {
    std::vector<uint8_t> sector(kBootSectorSize, 0);
    EXPECT_EQ(ParseBootSector(sector.data(), sector.size()).kind, FatKind::Unknown);
    // The 0x55 0xAA signature at bytes 510 and 511 alone is not enough to classify a sector.
    sector[510] = 0x55;
    sector[511] = 0xAA;
    EXPECT_EQ(ParseBootSector(sector.data(), sector.size()).kind, FatKind::Unknown);
    // Bytes per sector of 3, FAT count 0: no division by zero, no guess.
    sector[11] = 3;
    sector[13] = 1;
    EXPECT_EQ(ParseBootSector(sector.data(), sector.size()).kind, FatKind::Unknown);
    // The OEM name field at bytes 3..10 alone tells NTFS, even while the FAT fields stay invalid.
    const std::string ntfs = "NTFS    ";
    std::copy(ntfs.begin(), ntfs.end(), sector.begin() + 3);
    EXPECT_EQ(ParseBootSector(sector.data(), sector.size()).kind, FatKind::Ntfs);
    // A buffer shorter than a sector is rejected before any field is read.
    EXPECT_EQ(ParseBootSector(sector.data(), 100).kind, FatKind::Unknown);
}

// Builds a four-entry directory by hand: a long-name part at 0, its short entry at 32, a deleted
// entry at 64 and an all-zero end entry at 96.
TEST(CardFatVolume, LongNamesNeedTheirChecksumAndDeletedEntriesAreSkipped) {
    // "Mp3 List.txt" as one long-name part and its short entry, then a deleted entry.
    std::vector<uint8_t> dir(32 * 4, 0);
    uint8_t* shortEntry = dir.data() + 32;
    const char shortName[12] = "MP3LIS~1TXT";
    std::copy(shortName, shortName + 11, shortEntry);
    // Attribute 0x20 marks an ordinary archive file.
    shortEntry[11] = 0x20;
    // FAT long-name checksum: rotate the sum right by one bit, then add the next of the 11
    // short-name bytes.
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + shortEntry[i]);
    uint8_t* lfn = dir.data();
    // Sequence byte 0x41 is part 1 with the 0x40 last-part flag; attribute 0x0F at byte 11 marks a
    // long-name entry, and byte 13 holds the checksum.
    lfn[0] = 0x41;
    lfn[11] = 0x0F;
    lfn[13] = sum;
    const std::u16string longName = u"Mp3 List.txt";
    // Byte offsets of the 13 UTF-16LE characters one long-name entry holds; characters past the
    // 12-character name are filled with zero.
    const size_t offsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    for (size_t i = 0; i < 13; ++i) {
        const char16_t c = i < longName.size() ? longName[i] : u'\0';
        lfn[offsets[i]] = static_cast<uint8_t>(c & 0xFF);
        lfn[offsets[i] + 1] = static_cast<uint8_t>(c >> 8);
    }
    // 0xE5 in the first name byte marks a deleted entry, which the parser must drop.
    dir[64] = 0xE5;
    dir[64 + 11] = 0x20;

    std::vector<FatDirEntry> entries = ParseDirectoryEntries(dir.data(), dir.size());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Mp3 List.txt");

    lfn[13] = static_cast<uint8_t>(sum + 1);  // orphaned long name: the short name stands
    entries = ParseDirectoryEntries(dir.data(), dir.size());
    ASSERT_EQ(entries.size(), 1u);
    // Without a matching long name, the short name is shown with a dot before its three-byte
    // extension.
    EXPECT_EQ(entries[0].name, "MP3LIS~1.TXT");
}

// Lines follow the Linux mountinfo layout: optional tags run up to the lone "-", followed by file
// system type, source and super options.
TEST(CardMountTable, ParsesFieldsOptionalTagsAndEscapes) {
    const std::string text =
        "36 35 98:0 / /mnt1 rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n"
        "46 28 179:1 / /media/user/MY\\040CARD rw,nosuid shared:7 shared:9 - vfat /dev/mmcblk0p1 "
        "rw,fmask=0022\n"
        "47 28 0:41 / /tmp/x rw - fuse /tmp/card.img rw,user_id=0\n"
        "garbage line\n";
    const std::vector<MountEntry> entries = ParseMountInfo(text);
    // The line with too few fields is dropped without being reported.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].fsType, "ext3");
    // The octal escape \040 in the mount point decodes to a space.
    EXPECT_EQ(entries[1].mountPoint, "/media/user/MY CARD");
    EXPECT_EQ(entries[1].major, 179u);
    EXPECT_EQ(entries[1].minor, 1u);
    EXPECT_EQ(entries[1].fsType, "vfat");
    EXPECT_EQ(entries[1].source, "/dev/mmcblk0p1");
    EXPECT_EQ(entries[2].source, "/tmp/card.img");
}

TEST(CardMountTable, AFolderThatIsNoMountPointIsNotReady) {
    test::ScopedTempDir dir;
    const CardVolume v = ReadCardVolume(dir.path());
    EXPECT_FALSE(v.ready);
    EXPECT_EQ(v.fileSystem, "");
    EXPECT_EQ(v.freeBytes, 0u);
}

}  // namespace
}  // namespace kb::card
