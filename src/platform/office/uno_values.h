#pragma once

#include <QString>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

#include <initializer_list>

namespace slidevane {

// Text between Qt and UNO; both are UTF-16, so nothing is lost either way.
QString ToQString(const ::rtl::OUString& text);
::rtl::OUString ToOUString(const QString& text);

// The URL under which the office reaches the program's own file or folder at `path` (a profile,
// a drawn slide: names that are text).
::rtl::OUString FileUrlOf(const QString& path);

// Arguments of office calls, written as a list.
css::beans::PropertyValue Property(const char* name, const css::uno::Any& value);
css::uno::Sequence<css::beans::PropertyValue> Properties(
    std::initializer_list<css::beans::PropertyValue> values);

}  // namespace slidevane
