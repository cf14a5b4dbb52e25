// The service's web domain, which the dialogs name and from which the
// default update server is made. A header of its own so that programs
// without the dialogs (tessaryctl) propose the same server.
#pragma once

#define TESSARY_WEB_DOMAIN "corvex.test"
