// The web menu's entries and the addresses the program hands to the desktop.
#include "shell/web_links.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/gbk.h"
#include "platform/temp_folder.h"

TEST(WebLinks, EntryIsNameColonAddress)
{
    struct Case {
        const char* entry;
        bool parsed;
        const char* name;
        const char* address;
    };
    // The first colon splits the entry, so those of the scheme and the port stay in the address.
    // Either side may be empty; only an entry without a colon is refused. The address itself is
    // not checked at this stage.
    const std::vector<Case> cases = {
        {"News:http://news.example.com/a?b=c", true, "News", "http://news.example.com/a?b=c"},
        {"Home:https://example.com:8443/", true, "Home", "https://example.com:8443/"},
        {":http://x", true, "", "http://x"},
        {"Name:", true, "Name", ""},
        {"no colon at all", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto link = web::ParseWebEntry(c.entry, 4);
        // Stops the test on a mismatch, so below this line a missing link is an expected refusal
        // and can be skipped.
        ASSERT_EQ(link.has_value(), c.parsed) << c.entry;
        if (!link)
            continue;
        EXPECT_EQ(link->nameGbk, c.name) << c.entry;
        EXPECT_EQ(link->address, c.address) << c.entry;
        EXPECT_EQ(link->tag, 4);
    }
}

TEST(WebLinks, ReadsUntilTheFirstEmptyEntry)
{
    TempFolder folder;
    // Web2 has no colon and is passed over, while the absent Web4 ends the reading before Web5.
    // The tag is the key's number minus one, so Web3 keeps tag 2 despite the entry dropped before
    // it.
    folder.Write("SETTING.INI", Utf8ToGbk("[WEB]\r\nMenuName=资讯\r\nWeb1=新闻:http://a.example/\r\nWeb2=broken\r\n"
                                          "Web3=行情:https://b.example/\r\nWeb5=never:http://c.example/\r\n"));
    const auto links = web::ReadWebLinks(folder.Path("SETTING.INI"));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(GbkToUtf8(links[0].nameGbk), "新闻");
    EXPECT_EQ(links[0].tag, 0);
    EXPECT_EQ(GbkToUtf8(links[1].nameGbk), "行情");
    EXPECT_EQ(links[1].tag, 2);
    EXPECT_EQ(GbkToUtf8(web::ReadWebMenuName(folder.Path("SETTING.INI"))), "资讯");
    // Without the file the menu falls back to a built-in name, while the list of links is just
    // empty.
    EXPECT_EQ(GbkToUtf8(web::ReadWebMenuName(folder.Path("missing.ini"))), "网站");
    EXPECT_TRUE(web::ReadWebLinks(folder.Path("missing.ini")).empty());
}

TEST(WebLinks, OnlyHttpAndHttpsOpen)
{
    const std::vector<std::pair<const char*, bool>> cases = {
        {"http://example.com", true},
        {"HTTPS://example.com/path?q=1#f", true},
        {"https://example.com:8080/x", true},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"iexplore.exe http://example.com", false},
        {"http://", false},
        {"http:///path", false},
        {"http://exa mple.com", false},
        {"http://example.com/\"; rm -rf ~", false},
        {"http://example.com/\n", false},
        {"http://:80/", false},
        {"", false},
    };
    for (const auto& [address, ok] : cases)
        EXPECT_EQ(web::IsOpenableUrl(address), ok) << address;
    // OpenWebAddress reports false for an address that IsOpenableUrl refuses; an accepted one
    // would go on to the desktop.
    EXPECT_FALSE(web::OpenWebAddress("file:///etc/passwd"));
}
