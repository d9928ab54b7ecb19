#pragma once
// Base of the private parts held through a d-pointer; it only makes their
// destructor virtual, so the owner deletes the derived part it was given.
template <class Owner>
class DPtrPrivate
{
public:
    virtual ~DPtrPrivate() = default;
};
