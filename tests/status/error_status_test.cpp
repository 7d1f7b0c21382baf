/*
 * Checks the message table and how setStatus stores arguments for later formatting. The message of
 * a code decides how many arguments are read and of which type, and each goes into an 8-byte slot.
 * Most tests start from a status filled with junk, so a slot that setStatus forgets to clear shows
 * up. Texts are kept as addresses, not copies, so they must outlive the status.
 */
#include "error_status.h"

#include <cstring>
#include <gtest/gtest.h>

#include "status_messages.h"

namespace {

// Reads all 8 bytes through memcpy, whichever member of the slot was written, so leftovers beside
// a short value are seen.
std::uint64_t slotBits(const ErrorStatus& s, int k)
{
    std::uint64_t bits;
    std::memcpy(&bits, s.args[k].bytes, sizeof bits);
    return bits;
}

// Every byte is 0x5A, which makes the code and all slots nonzero before the call under test.
ErrorStatus dirty()
{
    ErrorStatus s;
    std::memset(&s, 0x5A, sizeof s);
    return s;
}

void expectIntSlot(const ErrorStatus& s, int k, std::int32_t value)
{
    EXPECT_EQ(s.args[k].integer, value);
    // The upper four bytes must be zero even for a negative value: -1 is stored as four 0xFF bytes
    // and four zero bytes, without sign extension.
    EXPECT_EQ(s.args[k].bytes[4] | s.args[k].bytes[5] | s.args[k].bytes[6] | s.args[k].bytes[7], 0);
}

} // namespace

TEST(StatusMessages, TableIsVerbatim)
{
    // Spelling and format specifiers are compared exactly, oddities included, because the
    // specifiers also fix the argument types.
    EXPECT_STREQ(statusMessages[0], "No error");
    EXPECT_STREQ(statusMessages[1], "OK");
    EXPECT_STREQ(statusMessages[2], "Unknown error code nr %d");
    EXPECT_STREQ(statusMessages[3], "%.64sFile \"%.64s\" not found");
    EXPECT_STREQ(statusMessages[4], "%.64sFile \"%.64s\" inconsistent");
    EXPECT_STREQ(statusMessages[5], "Can't allocate %lu more bytes of memory");
    EXPECT_STREQ(statusMessages[8], "Epoch (week %d secs %.1lf) not available in \"%.64s\"");
    EXPECT_STREQ(statusMessages[12], "%s frequency %d not available in \"%.64s\"");
    EXPECT_STREQ(statusMessages[19], "%.64sFile \"%.64s\" bad header");
    EXPECT_STREQ(statusMessages[20], "Should'n occur");
}

TEST(StatusMessages, NamedCodesKeepTheirNumbersAndMessages)
{
    // Pairs each named constant with its literal number, so renumbering a constant fails even if
    // its message moves along with it.
    const struct {
        int code, number;
        const char* message;
    } cases[] = {{statusNoError, 0, "No error"},
                 {statusOk, 1, "OK"},
                 {statusUnknownCode, 2, "Unknown error code nr %d"},
                 {statusFileNotFound, 3, "%.64sFile \"%.64s\" not found"},
                 {statusFileInconsistent, 4, "%.64sFile \"%.64s\" inconsistent"},
                 {statusNoMemory, 5, "Can't allocate %lu more bytes of memory"},
                 {statusEpochNotAvailable, 8, "Epoch (week %d secs %.1lf) not available in \"%.64s\""},
                 {statusBadHeader, 19, "%.64sFile \"%.64s\" bad header"},
                 {statusShouldNotOccur, 20, "Should'n occur"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.code, c.number);
        EXPECT_STREQ(statusMessages[c.code], c.message) << c.number;
    }
    // Valid codes therefore run from 0 to 20.
    EXPECT_EQ(statusMessageCount, 21);
}

TEST(ErrorStatus, ClearZeroesCodeAndSlots)
{
    ErrorStatus s = dirty();
    EXPECT_EQ(&s.clear(), &s);
    EXPECT_EQ(s.code, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(slotBits(s, k), 0u);
}

TEST(ErrorStatus, CodeOneReadsNoArgument)
{
    ErrorStatus s = dirty();
    // The surplus arguments must be ignored, as the message of code 1 has no placeholder.
    setStatus(s, 1, "ignored", 12345);
    EXPECT_EQ(s.code, 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(slotBits(s, k), 0u);
}

TEST(ErrorStatus, MessagesWithoutPlaceholdersCaptureNothing)
{
    for (int code : {0, 6, 16, 17, 20}) {
        ErrorStatus s = dirty();
        setStatus(s, code);
        EXPECT_EQ(s.code, code);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(slotBits(s, k), 0u) << "code " << code;
    }
}

TEST(ErrorStatus, FileMessagesCaptureTwoTextAddresses)
{
    const char* prefix = "EF18 ";
    const char* path = "C:\\orbits\\ecf0005.eph";
    for (int code : {3, 4, 14, 15, 19}) {
        ErrorStatus s = dirty();
        setStatus(s, code, prefix, path);
        EXPECT_EQ(s.code, code);
        // Both sides are pointers, so this compares addresses and would fail for a copy with equal
        // text.
        EXPECT_EQ(s.args[0].text, prefix);
        EXPECT_EQ(s.args[1].text, path);
        EXPECT_EQ(slotBits(s, 2), 0u);
    }
}

TEST(ErrorStatus, AllocationMessageCapturesUnsigned32)
{
    ErrorStatus s = dirty();
    setStatus(s, 5, std::uint32_t{1000});
    EXPECT_EQ(s.code, 5);
    expectIntSlot(s, 0, 1000);
    EXPECT_EQ(slotBits(s, 1), 0u);
    EXPECT_EQ(slotBits(s, 2), 0u);

    setStatus(s, 5, std::uint32_t{4294967295u});
    // The largest 32-bit value fills the low half only; a sign-extended store would set the upper
    // half too.
    EXPECT_EQ(slotBits(s, 0), 0xFFFFFFFFu);
}

TEST(ErrorStatus, EpochMessageCapturesIntFloatText)
{
    const char* path = "ecf1234.eph";
    ErrorStatus s = dirty();
    // The arguments must have the types of the placeholders in order: int for %d, double for
    // %.1lf, then a text address.
    setStatus(s, 8, 1234, 3600.5, path);
    EXPECT_EQ(s.code, 8);
    expectIntSlot(s, 0, 1234);
    EXPECT_EQ(s.args[1].real, 3600.5);
    EXPECT_EQ(s.args[2].text, path);
}

TEST(ErrorStatus, TextIntTextMessage)
{
    const char* kind = "L1";
    const char* path = "x";
    ErrorStatus s = dirty();
    setStatus(s, 12, kind, 2, path);
    EXPECT_EQ(s.args[0].text, kind);
    expectIntSlot(s, 1, 2);
    EXPECT_EQ(s.args[2].text, path);
}

TEST(ErrorStatus, CodesOutOfRangeBecomeCodeTwo)
{
    // 21 is the first number past the table, and -1 checks the lower bound.
    for (int code : {21, -1, 1000000}) {
        ErrorStatus s = dirty();
        setStatus(s, code, "not read");
        EXPECT_EQ(s.code, 2);
        // The rejected code becomes the argument of "Unknown error code nr %d", and the caller's
        // own text is not read.
        expectIntSlot(s, 0, code);
        EXPECT_EQ(slotBits(s, 1), 0u);
        EXPECT_EQ(slotBits(s, 2), 0u);
    }
}

// A text address takes the first bytes of its 8-byte slot and the rest are
// zero: on a 32-bit build four bytes of address and four zero bytes, also
// where the slot held other bytes before.
TEST(ErrorStatus, TextAddressFillsTheSlotFromItsFirstByteWithZerosBeyond)
{
    static_assert(sizeof(const char*) == 4 || sizeof(const char*) == 8, "32-bit or 64-bit addresses");
    const char* prefix = "EF18 ";
    const char* path = "C:\\orbits\\ecf1234.eph";
    const auto expectTextSlot = [](const ErrorStatus& s, int k, const char* text) {
        unsigned char expected[8] = {};
        // Copies the bytes of the pointer itself, not the text, over a zeroed slot, so the
        // expected padding follows the pointer size of the build.
        std::memcpy(expected, &text, sizeof text);
        EXPECT_EQ(std::memcmp(s.args[k].bytes, expected, sizeof expected), 0) << "slot " << k;
    };
    ErrorStatus s = dirty();
    setStatus(s, 3, prefix, path);
    expectTextSlot(s, 0, prefix);
    expectTextSlot(s, 1, path);

    // Filled with junk again, so that zeros left by the previous call cannot pass for padding
    // written by this one.
    s = dirty();
    setStatus(s, 8, 1234, 3600.5, path);
    expectTextSlot(s, 2, path);

    s = dirty();
    setStatus(s, 12, prefix, 2, path);
    expectTextSlot(s, 0, prefix);
    expectTextSlot(s, 2, path);
}
