// The seven texts of the accident-claim form: kept by the viewer settings
// (section Quelvix) and filled into the upload dialog's form.
#pragma once

#include <QString>

namespace tl {

struct ClaimFormFields {
    QString nameFirst;
    QString nameLast;
    QString company;
    QString policyNumber;
    QString contactNumber;
    QString email;
    QString registrationNumber;

    bool operator==(const ClaimFormFields&) const = default;
};

}  // namespace tl
