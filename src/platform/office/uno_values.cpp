#include "platform/office/uno_values.h"

#include <QUrl>

namespace slidevane {

QString toQString(const ::rtl::OUString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

::rtl::OUString toOUString(const QString& text) {
    return ::rtl::OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()),
                           static_cast<sal_Int32>(text.size()));
}

::rtl::OUString fileUrlOf(const QString& path) {
    return toOUString(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

css::beans::PropertyValue property(const char* name, const css::uno::Any& value) {
    css::beans::PropertyValue p;
    p.Name = ::rtl::OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

css::uno::Sequence<css::beans::PropertyValue> properties(
    std::initializer_list<css::beans::PropertyValue> values) {
    return css::uno::Sequence<css::beans::PropertyValue>(values.begin(),
                                                         static_cast<sal_Int32>(values.size()));
}

}  // namespace slidevane
