/*
 * Rethrows the exception being handled so that typed handlers can turn it into a Failure.
 */
#include "plugin/failure_steps.h"

#include <exception>
#include <new>

namespace tessarin::plugin {

Failure currentFailure() {
    try {
        // With no exception being handled, a bare throw calls std::terminate.
        throw;
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    } catch (const std::exception& error) {
        return runtimeFailure(kErrInternal, asciiText(error.what()));
    } catch (...) {
        return runtimeFailure(kErrInternal);
    }
}

}  // namespace tessarin::plugin
