#pragma once

// The UNO names the module's calls into the office use all the time. For .cpp files only: a
// header that included it would hand these names to everything that includes that header.

#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/Sequence.hxx>

namespace slidevane {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

}  // namespace slidevane
