/*
 * Locks down the office's configuration for untrusted decks by writing four configuration nodes in
 * turn. Each node gets its own update access from the default provider, takes its properties, and
 * is committed on its own, so an exception thrown by a later node leaves the earlier nodes'
 * changes committed.
 */
#include "platform/office/office_profile_hardening.h"

#include "platform/office/uno_names.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>

#include <initializer_list>
#include <utility>

namespace slidevane {

namespace {

// The value is already a typed `Any`, so each property keeps the UNO type it is written with, such
// as `sal_Int32` or an empty string sequence.
struct Setting {
    const char* name;
    Any value;
};

// Opens the node through an update access created with a "nodepath" argument; `UNO_QUERY_THROW`
// throws when that access has no property set.
void write(const Reference<css::lang::XMultiServiceFactory>& provider, const char* node,
           std::initializer_list<Setting> settings) {
    css::beans::NamedValue path;
    path.Name = ::rtl::OUString("nodepath");
    path.Value <<= ::rtl::OUString::createFromAscii(node);
    const Any argument(path);
    const Reference<css::beans::XPropertySet> properties(
        provider->createInstanceWithArguments(
            ::rtl::OUString("com.sun.star.configuration.ConfigurationUpdateAccess"),
            Sequence<Any>(&argument, 1)),
        UNO_QUERY_THROW);
    // An unknown name or a value of the wrong type throws here, before the commit, so nothing of
    // this node is stored.
    for (const Setting& setting : settings)
        properties->setPropertyValue(::rtl::OUString::createFromAscii(setting.name), setting.value);
    // Nothing is stored until this commit.
    Reference<css::util::XChangesBatch>(properties, UNO_QUERY_THROW)->commitChanges();
}

}  // namespace

void HardenOfficeProfile(const Reference<css::uno::XComponentContext>& office) {
    const Reference<css::lang::XMultiServiceFactory> provider =
        css::configuration::theDefaultProvider::get(office);
    write(provider, "/org.openoffice.Office.Common/Security/Scripting",
          {
              // Content linked from a document outside the trusted folders is not loaded; with
              // no trusted folder at all, that is every deck's.
              {"BlockUntrustedRefererLinks", Any(true)},
              {"SecureURL", Any(Sequence<::rtl::OUString>())},
              // Macros: only from trusted folders (none), and not even those.
              {"MacroSecurityLevel", Any(sal_Int32(3))},
              {"DisableMacrosExecution", Any(true)},
              {"OfficeBasic", Any(sal_Int32(0))},
              {"ExecutePlugins", Any(false)},
          });
    // Hyperlinks are never opened.
    write(provider, "/org.openoffice.Office.Security/Hyperlinks", {{"Open", Any(sal_Int32(0))}});
    write(provider, "/org.openoffice.Office.Common/Misc", {{"CrashReport", Any(false)}});
    write(provider, "/org.openoffice.Office.Impress/Misc/Start", {{"EnableSdremote", Any(false)}});
}

}  // namespace slidevane
