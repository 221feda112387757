#include "Errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace dravlin;

TEST(StatusText, NamedAndUnnamedCodes) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "Operacija je uspesna"},
        {4, "Pogresan parametar"},
        {15, "Slabi akumulator"},
        {16, "???"},
        {32, "Pogresan datum i vreme"},
        {59, "Greska zatvaranja racuna"},
        {103, "Neispravna nuzina PIB-a"},
        {153, "???"},
        {254, "Funkcija nije dozvoljena"},
        {255, "Funkcija nije dostupna"},
        {-1, "???"},
        {256, "???"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(statusText(c.code), c.text) << c.code;
    }
}

TEST(StatusText, ExactlyTheNamedCodesHaveMessages) {
    // The sweep compares both ways, so a text that is missing and a text for a code not listed
    // here both fail; a new message needs its code added here.
    const std::set<int> named = {
        0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  20,  27,
        30,  31,  32,  33,  34,  35,  42,  53,  54,  56,  57,  58,  59,  60,  61,  62,  64,  65,
        70,  80,  84,  85,  86,  87,  92,  93,  94,  95,  100, 101, 102, 103, 110, 112, 113, 114,
        115, 116, 125, 130, 131, 132, 133, 134, 135, 140, 141, 142, 150, 151, 152, 156, 254, 255};
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(std::strcmp(statusText(code), "???") != 0, named.count(code) == 1) << code;
    }
}

TEST(StatusText, HourShiftMessageCarriesThePlusMinusByte) {
    const std::string text = statusText(35);
    // The literal is split after \xB1 because a hex escape takes in every hex digit that follows,
    // so the "1" would become part of it.
    EXPECT_EQ(text, "Pogresan smer promene vremena (\xB1"
                    "1 sata)");
    ASSERT_GE(text.size(), 32u);
    // 31 characters come before this byte. The cast is needed where char is signed, as 0xB1 would
    // otherwise compare as a negative number.
    EXPECT_EQ(static_cast<unsigned char>(text[31]), 0xB1);
}

// The twenty texts of the register's link errors, then the one of a missing connection.
TEST(LinkErrorText, TwentyTextsAndNotConnected) {
    const char* const texts[] = {
        "OK",
        "Error opening port",
        "Error reading port settings",
        "Error aplying port settings",
        "Error reading port timeout",
        "Error aplying port timeout",
        "Error reading port mask",
        "Error aplying port mask",
        "Error writing to port",
        "Error reading from port",
        "Timeout error",
        "Invalid parameter for ECR",
        "Name is not globally unique",
        "Invalid system parameter",
        "Could not create thread",
        "General fault!",
        "Sync Error!",
        "Invalid Command!",
        "Wrong checksum!",
        "Error opening file!",
        "Not connected",
    };
    for (int code = 0; code < 21; ++code) {
        EXPECT_STREQ(linkErrorText(code), texts[code]) << code;
    }
    EXPECT_STREQ(linkErrorText(21), "???");
    EXPECT_STREQ(linkErrorText(-1), "???");
}
