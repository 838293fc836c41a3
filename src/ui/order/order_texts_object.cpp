#include "ui/order/order_texts_object.h"
