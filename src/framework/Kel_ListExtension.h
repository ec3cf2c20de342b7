#pragma once
// List helpers.
#include <vector>

class Kel_ListExtension {
public:
    // Appends every element of listToAdd to the end of thisList, in order; listToAdd is left
    // unchanged. Adding a list to itself doubles it.
    template <class T, class Alloc>
    static void Add(std::vector<T, Alloc>& thisList, const std::vector<T, Alloc>& listToAdd) {
        if (&thisList == &listToAdd) {
            const std::vector<T, Alloc> copy(listToAdd);
            thisList.insert(thisList.end(), copy.begin(), copy.end());
            return;
        }
        thisList.insert(thisList.end(), listToAdd.begin(), listToAdd.end());
    }
};
