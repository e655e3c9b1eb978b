// CObjet: the root class of the runtime's classes; its only virtual operation
// is its deleting destructor.
#pragma once

namespace qx {

class CObjet {
public:
    CObjet() = default;
    CObjet(const CObjet&) = delete;
    CObjet& operator=(const CObjet&) = delete;
    virtual ~CObjet() = default;
};

} // namespace qx
