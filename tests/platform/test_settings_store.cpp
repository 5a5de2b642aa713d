/*
 * Tests SettingsStore, a store for keys and values that uses Windows registry value types and
 * error codes. Keys are opened or created by path, and values are set, queried and deleted through
 * a SettingsKey handle. The whole tree is written to an XML file and read back from it. Key paths
 * match regardless of case and of whether backslash or slash is used, while Path() gives back the
 * stored spelling. A file that cannot be read, or that is corrupt or too deep, is reported through
 * the optional error callback with the file's path in the line, and it loads as an empty tree.
 * Malformed single entries are skipped and the rest are kept.
 */
#include "platform/settings_store.h"

#include "../support/xe_test_support.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;

namespace
{

// Uses backslashes. The Test3D entries in SampleValues use slashes, so both separators get written
// and read.
const char* const kAppKey = "SOFTWARE\\Xenthora\\MorvessaTn";

// Collects each error line the store reports. The callback captures this, so a Collected must
// outlive the store it is handed to, which is why each test declares it before the store.
struct Collected
{
    std::vector<std::string> lines;
    SettingsStore::ErrorCallback Callback()
    {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

// Type and bytes of a value, read through the size query first as callers do.
bool Query(SettingsStore& store, const std::string& keyPath, const std::string& name,
           uint32_t& type, std::string& bytes)
{
    SettingsKey key;
    if (store.OpenKey(keyPath, key) != ERROR_SUCCESS)
        return false;
    // Returns false if the key is missing, if either query fails, or if the second query reports a
    // size different from the first. bytes takes the first size, so a zero-length value is queried
    // into an empty buffer.
    uint32_t size = 0;
    bool ok = store.QueryValue(key, name, &type, nullptr, &size) == ERROR_SUCCESS;
    bytes.assign(size, '\0');
    ok = ok && store.QueryValue(key, name, &type, bytes.data(), &size) == ERROR_SUCCESS &&
         size == bytes.size();
    // Reached after every successful open, including when a query failed, so no handle is left
    // open.
    store.CloseKey(key);
    return ok;
}

struct StoredValue
{
    const char* key;
    const char* name;
    uint32_t type;
    std::string data;
};

// Keeps the four bytes in host order, as they sit in memory. For example, 85 becomes the bytes 55
// 00 00 00 on a little-endian host.
std::string Dword(uint32_t v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

const std::vector<StoredValue>& SampleValues()
{
    // Covers the maximum DWORD, strings with their terminator counted, spaces, text that looks
    // like XML markup or a character reference, a byte above 127 with a tab and a newline, a
    // string with no terminator, an empty binary value, a DWORD of only two bytes, a type given
    // only as a number, and binary data including zero and 0xFF bytes. Each one must reload with
    // the same type and exactly the same bytes.
    static const std::vector<StoredValue> values = {
        {kAppKey, "MusicVolume", REG_DWORD, Dword(85)},
        {kAppKey, "PreferredX", REG_DWORD, Dword(0xFFFFFFFFu)},
        {kAppKey, "Plain", REG_SZ, std::string("Low video memory.\0", 18)},
        {kAppKey, "Spaces", REG_SZ, std::string("  two  spaces \0", 15)},
        {kAppKey, "Reference", REG_SZ, std::string("&#x41; & <tag> \"q\"\0", 19)},
        {kAppKey, "Markup", REG_SZ, std::string("a & b <c> \"d\" 'e'\0", 18)},
        {kAppKey, "Latin", REG_SZ, std::string("Caf\xe9\tline\nnext\0", 15)},
        {kAppKey, "NoTerminator", REG_SZ, std::string("abc")},
        {kAppKey, "Empty", REG_BINARY, std::string()},
        {kAppKey, "ShortDword", REG_DWORD, std::string("\x01\x02", 2)},
        {kAppKey, "Odd", 7, std::string("a\0b\0\0", 5)},
        {"SOFTWARE/Xenthora/MorvessaTn/Test3D", "DisplayGUID", REG_BINARY,
         std::string("\x00\xff\x10\x80 abc\x01\x02\x03\x04\x05\x06\x07\x08", 16)},
        {"SOFTWARE/Xenthora/MorvessaTn/Test3D", "Version", REG_DWORD, Dword(2)},
    };
    return values;
}

TEST(SettingsStore, ValuesSurviveReloadWithTypeAndBytes)
{
    xetest::TempDir tmp;
    const std::string file = tmp / "settings.xml";
    {
        // The store is confined to this scope, so its keys are closed before the file's existence
        // is checked and the file is reloaded.
        SettingsStore store(file);
        for (const auto& v : SampleValues())
        {
            SettingsKey key;
            ASSERT_EQ(store.CreateKey(v.key, key), ERROR_SUCCESS) << v.key;
            ASSERT_EQ(store.SetValue(key, v.name, v.type, v.data.data(), uint32_t(v.data.size())),
                      ERROR_SUCCESS)
                << v.name;
            EXPECT_EQ(store.CloseKey(key), ERROR_SUCCESS);
        }
    }
    ASSERT_TRUE(platform::FileExists(file));

    Collected errors;
    SettingsStore reloaded(file, errors.Callback());
    // No error lines are expected: every sample, odd as it is, is well-formed input.
    EXPECT_TRUE(errors.lines.empty());
    for (const auto& v : SampleValues())
    {
        // Key paths and names in another case and with the other separator.
        std::string keyPath = platform::NormalizePath(v.key);
        for (char& c : keyPath)
            c = char(tolower(static_cast<unsigned char>(c)));
        std::string name = v.name;
        for (char& c : name)
            c = char(toupper(static_cast<unsigned char>(c)));

        uint32_t type = 0;
        std::string bytes;
        ASSERT_TRUE(Query(reloaded, keyPath, name, type, bytes)) << v.name;
        EXPECT_EQ(type, v.type) << v.name;
        EXPECT_EQ(bytes, v.data) << v.name;
    }

    SettingsKey key;
    // Path() returns the stored spelling, not the one passed in. The key made with slashes and
    // mixed case reads back with backslashes and its original case.
    ASSERT_EQ(reloaded.OpenKey("software\\xenthora\\MORVESSATN\\test3d", key), ERROR_SUCCESS);
    EXPECT_EQ(key.Path(), "SOFTWARE\\Xenthora\\MorvessaTn\\Test3D");
}

// QueryValue follows the registry size protocol. A null buffer returns the size needed. A buffer
// that is too small gets ERROR_MORE_DATA along with the needed size. A null size pointer is an
// invalid parameter.
TEST(SettingsStore, QueryReportsSizesLikeTheRegistry)
{
    xetest::TempDir tmp;
    SettingsStore store(tmp / "s.xml");
    SettingsKey key;
    ASSERT_EQ(store.CreateKey(kAppKey, key), ERROR_SUCCESS);
    const char text[] = "Hello";
    ASSERT_EQ(store.SetValue(key, "Text", REG_SZ, text, sizeof text), ERROR_SUCCESS);

    uint32_t type = 0, size = 0;
    EXPECT_EQ(store.QueryValue(key, "text", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // sizeof text is 6, the terminator included, because SetValue was given all six bytes.
    EXPECT_EQ(size, sizeof text);

    char small[4] = {'x', 'x', 'x', 'x'};
    size = sizeof small;
    EXPECT_EQ(store.QueryValue(key, "Text", &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    // On ERROR_MORE_DATA nothing is copied, not even a truncated prefix.
    EXPECT_EQ(std::string(small, 4), "xxxx");

    char big[16] = {};
    size = sizeof big;
    // A null type pointer is allowed when only the bytes are wanted.
    EXPECT_EQ(store.QueryValue(key, "Text", nullptr, big, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof text);
    EXPECT_STREQ(big, "Hello");

    EXPECT_EQ(store.QueryValue(key, "Text", &type, big, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(store.QueryValue(key, "Missing", &type, big, &size), ERROR_FILE_NOT_FOUND);
    SettingsKey missing;
    // A failed open leaves the handle closed. Using a closed handle gives ERROR_INVALID_HANDLE,
    // not a missing-value error.
    EXPECT_EQ(store.OpenKey(std::string(kAppKey) + "\\Nope", missing), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(store.QueryValue(missing, "Text", &type, big, &size), ERROR_INVALID_HANDLE);
    // A control character inside a key name is refused at creation.
    EXPECT_EQ(store.CreateKey("SOFTWARE\\Bad\x01Name", missing), ERROR_INVALID_PARAMETER);
}

TEST(SettingsStore, DeletesValuesAndKeysDurably)
{
    xetest::TempDir tmp;
    const std::string file = tmp / "s.xml";
    const uint32_t one = 1;
    {
        SettingsStore store(file);
        SettingsKey app, sub;
        ASSERT_EQ(store.CreateKey(kAppKey, app), ERROR_SUCCESS);
        ASSERT_EQ(store.CreateKey(std::string(kAppKey) + "\\Test3D\\Deeper", sub), ERROR_SUCCESS);
        store.SetValue(app, "Is3D", REG_DWORD, &one, 4);
        store.SetValue(app, "InProgress", REG_DWORD, &one, 4);
        store.SetValue(sub, "Version", REG_DWORD, &one, 4);
        // Flush writes the file before the deletions, so the reload at the end shows that the
        // deletions were saved separately afterwards.
        ASSERT_EQ(store.Flush(), ERROR_SUCCESS);

        EXPECT_EQ(store.DeleteValue(app, "IS3D"), ERROR_SUCCESS);
        EXPECT_EQ(store.DeleteValue(app, "Is3D"), ERROR_FILE_NOT_FOUND);
        // DeleteKey takes a path, matched regardless of case and separator. Deleting Test3D also
        // removes Deeper under it, so the open handle sub refers to a deleted key.
        EXPECT_EQ(store.DeleteKey("software/xenthora/morvessatn/test3d"), ERROR_SUCCESS);
        EXPECT_EQ(store.DeleteKey("software/xenthora/morvessatn/test3d"), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(store.DeleteKey(""), ERROR_INVALID_PARAMETER);
        // A handle to a key deleted meanwhile.
        EXPECT_EQ(store.SetValue(sub, "Version", REG_DWORD, &one, 4), ERROR_KEY_DELETED);
        EXPECT_EQ(store.CloseKey(app), ERROR_SUCCESS);
        // After the first close the handle is no longer open, so a second close fails.
        EXPECT_EQ(store.CloseKey(app), ERROR_INVALID_HANDLE);
    }
    SettingsStore reloaded(file);
    uint32_t type = 0;
    std::string bytes;
    EXPECT_FALSE(Query(reloaded, kAppKey, "Is3D", type, bytes));
    EXPECT_TRUE(Query(reloaded, kAppKey, "InProgress", type, bytes));
    SettingsKey key;
    EXPECT_EQ(reloaded.OpenKey(std::string(kAppKey) + "\\Test3D", key), ERROR_FILE_NOT_FOUND);
}

TEST(SettingsStore, CorruptFileReadsAsEmptyAndIsReported)
{
    // The inputs are an empty file, text that is not XML, an unclosed element, a wrong root
    // element, and a zero byte embedded in otherwise valid markup.
    const std::string files[] = {
        "",
        "not xml at all",
        "<Settings><Key name=\"SOFTWARE\">",
        "<?xml version=\"1.0\"?><Other/>",
        std::string("<Settings>\0</Settings>", 22),
    };
    for (const std::string& text : files)
    {
        xetest::TempDir tmp;
        const std::string file = tmp / "settings.xml";
        xetest::WriteFileBytes(file, text);
        Collected errors;
        SettingsStore store(file, errors.Callback());
        // Each bad file yields exactly one error line, naming its path, and the tree reads as
        // empty.
        ASSERT_EQ(errors.lines.size(), 1u) << text;
        EXPECT_NE(errors.lines[0].find(file), std::string::npos) << errors.lines[0];
        SettingsKey key;
        EXPECT_EQ(store.OpenKey("SOFTWARE", key), ERROR_FILE_NOT_FOUND) << text;
    }

    // A folder where the file should be cannot be read.
    xetest::TempDir tmp;
    // A folder at the file's path cannot be read as a file, and this is reported once with the
    // path.
    platform::MakeDirectory(tmp / "settings.xml");
    Collected errors;
    SettingsStore store(tmp / "settings.xml", errors.Callback());
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find(tmp / "settings.xml"), std::string::npos);
}

// Reserves the full size once. times 0 gives an empty string.
std::string Repeat(const std::string& part, size_t times)
{
    std::string out;
    out.reserve(part.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += part;
    return out;
}

// Each of these would run TinyXML or the store's own recursion off the stack
// if it were parsed; each must read as corrupt and empty, naming the file.
TEST(SettingsStore, DeepNestingReadsAsCorruptBeforeParsing)
{
    // The store must give exactly one error line that names the file and contains the case's own
    // phrase.
    const std::string value = "<Value name=\"V\" type=\"dword\" value=\"1\"/>";
    const struct
    {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"thousands of nested keys",
         "<Settings>" + Repeat("<Key name=\"k\">", 5000) + value + Repeat("</Key>", 5000) +
             "</Settings>",
         "nested deeper than 514 levels at line 1"},
        {"unclosed elements", Repeat("<a>\n", 60000), "at line 515"},
        // "/>" inside a quoted value does not close the element.
        {"quoted slash", "<Settings>" + Repeat("<Key name=\"/>\">", 60000), "nested deeper"},
        // TinyXML steps over a lead byte's whole sequence, "</" included.
        {"stray lead byte", "<Settings>" + Repeat("<Key name=\"k\">\xE0</x>", 60000), "not UTF-8"},
        {"'<' inside a tag", "<Settings><Key name=\"<\"/></Settings>", "'<' inside a tag"},
    };
    for (const auto& c : cases)
    {
        xetest::TempDir tmp;
        const std::string file = tmp / "settings.xml";
        xetest::WriteFileBytes(file, c.text);
        Collected errors;
        SettingsStore store(file, errors.Callback());
        ASSERT_EQ(errors.lines.size(), 1u) << c.what;
        EXPECT_NE(errors.lines[0].find(file), std::string::npos) << errors.lines[0];
        EXPECT_NE(errors.lines[0].find(c.says), std::string::npos) << errors.lines[0];
        SettingsKey key;
        // OpenKey("k") finds nothing. The whole file was dropped, including the keys above the
        // point where it failed.
        EXPECT_EQ(store.OpenKey("k", key), ERROR_FILE_NOT_FOUND) << c.what;
    }
}

// The deepest key the store makes survives its own file; one level more is
// refused up front, so the store never writes a file it would refuse.
TEST(SettingsStore, KeyDepthIsBoundedTheSameForWritingAndReading)
{
    xetest::TempDir tmp;
    const std::string file = tmp / "settings.xml";
    // 511 copies of "k\\" followed by "bottom" make 512 names, the most that CreateKey and OpenKey
    // accept. Appending "\\more" makes 513, which both refuse.
    std::string deepest = Repeat("k\\", 511) + "bottom";
    const uint32_t seven = 7;
    {
        SettingsStore store(file);
        SettingsKey key;
        EXPECT_EQ(store.CreateKey(deepest + "\\more", key), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(store.OpenKey(deepest + "\\more", key), ERROR_INVALID_PARAMETER);
        ASSERT_EQ(store.CreateKey(deepest, key), ERROR_SUCCESS);
        ASSERT_EQ(store.SetValue(key, "V", REG_DWORD, &seven, 4), ERROR_SUCCESS);
        ASSERT_EQ(store.CloseKey(key), ERROR_SUCCESS);
    }
    Collected errors;
    SettingsStore reloaded(file, errors.Callback());
    EXPECT_TRUE(errors.lines.empty()) << errors.lines[0];
    uint32_t type = 0;
    std::string bytes;
    ASSERT_TRUE(Query(reloaded, deepest, "V", type, bytes));
    EXPECT_EQ(bytes, Dword(7));

    // A file one key deeper passes the text check; the reader skips that key
    // and keeps the ones above it.
    xetest::WriteFileBytes(file, "<Settings>" + Repeat("<Key name=\"k\">", 513) +
                                     "<Value name=\"V\" type=\"dword\" value=\"1\"/>" +
                                     Repeat("</Key>", 513) + "</Settings>");
    errors.lines.clear();
    // Reload reads the file again into the same store and reports through the callback given to
    // the constructor.
    reloaded.Reload();
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("key nested deeper than 512 levels skipped"), std::string::npos)
        << errors.lines[0];
    SettingsKey key;
    // The 512 keys above the skipped one are still there.
    EXPECT_EQ(reloaded.OpenKey(Repeat("k\\", 512), key), ERROR_SUCCESS);
}

TEST(SettingsStore, MalformedEntriesAreSkippedOthersKept)
{
    xetest::TempDir tmp;
    const std::string file = tmp / "settings.xml";
    // This gives four bad entries: hex of odd length, a DWORD one past the 32-bit range, a value
    // without a type, and a key name containing a backslash. The good value in the same key is
    // kept.
    xetest::WriteFileBytes(file, "<Settings><Key name=\"App\">"
                                 "<Value name=\"Good\" type=\"dword\" value=\"7\"/>"
                                 "<Value name=\"BadHex\" type=\"binary\" hex=\"abc\"/>"
                                 "<Value name=\"BadNumber\" type=\"dword\" value=\"4294967296\"/>"
                                 "<Value name=\"NoType\" value=\"1\"/>"
                                 "<Key name=\"a\\b\"/>"
                                 "</Key></Settings>");
    Collected errors;
    SettingsStore store(file, errors.Callback());
    EXPECT_EQ(errors.lines.size(), 4u);
    uint32_t type = 0;
    std::string bytes;
    ASSERT_TRUE(Query(store, "app", "good", type, bytes));
    EXPECT_EQ(bytes, Dword(7));
    for (const char* name : {"BadHex", "BadNumber", "NoType"})
        EXPECT_FALSE(Query(store, "App", name, type, bytes)) << name;
}

TEST(SettingsStore, DefaultFileIsUnderTheUserConfigFolder)
{
    xetest::ScopedUserFolders folders;
    // The expected path shows that ScopedUserFolders makes XDG_CONFIG_HOME a folder of that name
    // under Root().
    const std::string expected =
        folders.Root() / "XDG_CONFIG_HOME/Xenthora/MorvessaTn/settings.xml";
    EXPECT_EQ(SettingsStore::DefaultPath(), expected);
    {
        SettingsStore store;
        EXPECT_EQ(store.FilePath(), expected);
        SettingsKey key;
        // Opening for reading creates nothing.
        EXPECT_EQ(store.OpenKey(kAppKey, key), ERROR_FILE_NOT_FOUND);
        // Flushing with nothing created writes no file. The file appears after CreateKey and
        // CloseKey.
        EXPECT_EQ(store.Flush(), ERROR_SUCCESS);
        EXPECT_FALSE(platform::FileExists(expected));
        ASSERT_EQ(store.CreateKey(kAppKey, key), ERROR_SUCCESS);
        EXPECT_EQ(store.CloseKey(key), ERROR_SUCCESS);
    }
    EXPECT_TRUE(platform::FileExists(expected));
}

TEST(SettingsStore, WriteFailureIsReported)
{
    xetest::TempDir tmp;
    // A regular file stands where a folder is needed. CreateKey succeeds in memory, but the write
    // at CloseKey fails with ERROR_WRITE_FAULT, and one error line names the path.
    xetest::WriteFileBytes(tmp / "file", "x");
    Collected errors;
    SettingsStore store(tmp / "file/settings.xml", errors.Callback());
    SettingsKey key;
    ASSERT_EQ(store.CreateKey(kAppKey, key), ERROR_SUCCESS);
    EXPECT_EQ(store.CloseKey(key), ERROR_WRITE_FAULT);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find(tmp / "file/settings.xml"), std::string::npos);
}

} // namespace
