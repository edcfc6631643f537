// The Windows registration of the vorn-agenda scheme: the registry values and
// the order in which they are written, which stops at the first failure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/link_registration.h"

namespace vorn::shell {
namespace {

// The executable path shared by both tests: the icon value is this path followed by ",0", and the
// open command quotes it and then the "%1" argument.
const std::wstring EXE = L"C:\\Program Files\\VORN Agenda\\vorn-agenda.exe";

TEST(LinkRegistry, ValuesUnderTheSchemeKeyInWritingOrder) {
    const std::vector<RegistryValue> expected = {
        {L"Software\\Classes\\vorn-agenda", L"", L"URL:vorn-agenda protocol"},
        {L"Software\\Classes\\vorn-agenda", L"URL Protocol", L""},
        {L"Software\\Classes\\vorn-agenda\\DefaultIcon", L"", EXE + L",0"},
        {L"Software\\Classes\\vorn-agenda\\shell\\open\\command", L"",
         L"\"C:\\Program Files\\VORN Agenda\\vorn-agenda.exe\" \"%1\""},
    };
    EXPECT_EQ(link_registry_values(EXE), expected);
}

TEST(LinkRegistry, TheFirstFailingWriteEndsTheRegistration) {
    const std::vector<RegistryValue> values = link_registry_values(EXE);
    struct Case {
        const char* name;
        std::size_t failing;  // index of the write that fails; values.size(): none
        std::size_t attempted;
        bool registered;
    };
    const Case cases[] = {
        {"every write succeeds", values.size(), values.size(), true},
        {"the scheme key cannot be written", 0, 1, false},
        {"the protocol marker cannot be written", 1, 2, false},
        {"the icon cannot be written", 2, 3, false},
        {"the command cannot be written", 3, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RegistryValue> attempted;
        // The writer records each value it is handed and returns false only for the one at index
        // c.failing. With failing equal to values.size() no write fails. With failing 2, the
        // values at 0, 1 and 2 are attempted and nothing after them.
        const core::Status status = write_link_registry(values, [&](const RegistryValue& value) {
            attempted.push_back(value);
            return attempted.size() - 1 != c.failing;
        });
        EXPECT_EQ(status.ok(), c.registered);
        if (!c.registered) {
            // Every failing index gives this same message, so the status does not tell which value
            // could not be written.
            EXPECT_EQ(status.error(), "Enregistrement du lien vorn-agenda impossible.");
        }
        // c.attempted counts the writes tried, so the expected record is the prefix values[0,
        // attempted). The cast is there because iterator arithmetic takes a signed difference.
        const auto end = values.begin() + static_cast<std::ptrdiff_t>(c.attempted);
        EXPECT_EQ(attempted, std::vector<RegistryValue>(values.begin(), end));
    }
}

}  // namespace
}  // namespace vorn::shell
