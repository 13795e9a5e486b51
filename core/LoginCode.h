#pragma once
// Login codes: the text of the QR code that names a server installation and a user.
//
//   "2.0.0|app|house-demo|admin" followed directly by five decimal digits
//
// Four fields joined by "|" (version, type, project, user), then the Fletcher-16
// checksum (both sums modulo 255) of the text before it, each UTF-16 code unit counting
// as one input value, written as second sum × 256 + first sum, zero-padded to five
// digits. Both the client (reading codes) and the simulated server (printing them) use
// this one implementation.
#include "core/Errors.h"

#include <string>
#include <string_view>

namespace veltra {

VELTRA_DECLARE_ERROR(InvalidQrError, BasicError);
VELTRA_DECLARE_ERROR(InvalidQrVersionError, InvalidQrError);
VELTRA_DECLARE_ERROR(InvalidQrTypeError, InvalidQrError);

struct LoginCode {
    std::string version;
    std::string type;
    std::string project;
    std::string user;

    // The code's text: the four fields and their checksum.
    std::string text() const;

    // The five checksum digits of a text (UTF-8 in; counted in UTF-16 code units).
    static std::string checksum(std::string_view text);

    // Validates a code, in this order, against voskQrConfig:
    // 1. with a "|", a non-empty first field must be a version of at least minVersion
    //    (InvalidQrVersionError "Invalid QR version! found: {found} required: {min}");
    // 2. four fields, a numeric checksum that matches, a project and a user
    //    (InvalidQrError "Invalid QR!");
    // 3. the type must be one of acceptedTypes (InvalidQrTypeError "Invalid QR type!");
    // 4. an empty version fails with InvalidQrVersionError "Missing QR version!".
    static LoginCode parse(std::string_view code);

    // Whether parse() would accept the code.
    static bool isValid(std::string_view code);

    // The code of the demo account of a style: the minimum version, type "demo", the
    // style as project and "demo" as user.
    static LoginCode demo(std::string style);
};

}  // namespace veltra
