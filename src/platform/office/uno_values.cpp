/*
 * Converts text between Qt and UNO by copying the UTF-16 code units as they are, turns local paths
 * into fully encoded file URLs, and packs named values into PropertyValue sequences for office
 * calls.
 */
#include "platform/office/uno_values.h"

#include <QUrl>

namespace slidevane {

QString ToQString(const ::rtl::OUString& text) {
    // The length is passed explicitly, so embedded NUL characters are copied too.
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

::rtl::OUString ToOUString(const QString& text) {
    return ::rtl::OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()),
                           static_cast<sal_Int32>(text.size()));
}

::rtl::OUString FileUrlOf(const QString& path) {
    return ToOUString(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

css::beans::PropertyValue Property(const char* name, const css::uno::Any& value) {
    css::beans::PropertyValue p;
    // createFromAscii expects an ASCII name.
    p.Name = ::rtl::OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

css::uno::Sequence<css::beans::PropertyValue> Properties(
    std::initializer_list<css::beans::PropertyValue> values) {
    return css::uno::Sequence<css::beans::PropertyValue>(values.begin(),
                                                         static_cast<sal_Int32>(values.size()));
}

}  // namespace slidevane
