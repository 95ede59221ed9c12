#pragma once

#include <stdexcept>
#include <string>

// Base of every error this program raises with a fixed message text.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The errors of the vector and point-set unit.
class EOException : public Exception {
public:
    using Exception::Exception;
};
class EOMathException : public EOException {
public:
    using EOException::EOException;
};
class EIncompatibleVectorDimensions : public EOMathException {
public:
    using EOMathException::EOMathException;
};
class ECrossProductNotInR3 : public EOMathException {
public:
    using EOMathException::EOMathException;
};
class EIncompatibleMatrixDimensions : public EOMathException {
public:
    using EOMathException::EOMathException;
};

// A typed text that is not a number of the expected kind.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
// A file that could not be created, written or read; carries the system's message.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};
class EInvalidArgument : public Exception {
public:
    using Exception::Exception;
};
class EAccessViolation : public Exception {
public:
    using Exception::Exception;
};

namespace Messages {
inline constexpr const char* kVectorDimensions = "The two vectors must have the same dimension.";
inline constexpr const char* kCrossProduct = "Vector cross product is only defined in ℝ³.";
inline constexpr const char* kMatrixDimensions =
    "When multiplying two matrices, the second matrix must have as many rows as the first matrix has columns.";
inline constexpr const char* kPositionVectorDimensions = "All position vectors have to have the same dimension.";
}  // namespace Messages
