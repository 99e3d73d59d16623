/*
 * Composes each exception's text at construction, so that what() only returns a pointer and can be
 * noexcept; that pointer lasts as long as the exception object.
 */
#include "NetworkModel.h"

NetworkModel::IncorrectSizeException::IncorrectSizeException(uint64_t found, uint64_t expected)
    : found(found), expected(expected),
      text("a model message of " + std::to_string(found) + " bytes (expected " + std::to_string(expected) + ")")
{
}

NetworkModel::VersionTooNewException::VersionTooNewException(int32_t found, int32_t highest)
    : found(found), highest(highest),
      text("a model message of version " + std::to_string(found) + " (this game reads up to " +
           std::to_string(highest) + ")")
{
}
