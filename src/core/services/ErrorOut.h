#pragma once

// The one way an error reaches a caller: a bool, an empty optional or an empty text as the result, and the
// description through an `error` out-parameter that may always be null. Exceptions never cross the event
// loop.
template <class E, class V> void SetError(E* error, V&& value) {
    if (error)
        *error = static_cast<V&&>(value);
}
